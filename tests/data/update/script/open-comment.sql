-- only comments
/* and a block
   that never closes