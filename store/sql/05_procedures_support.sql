/*
  Tallicor database: helper routines used by the triggers and procedures.

  An account's slot (ACCOUNTS.ACORDERINGRID) is also the number of its pair of amount
  columns in every TRANSACTIONS row. Moving accounts between slots therefore moves
  the amount columns of every row (actual, forecast, scheduled) in the same database
  transaction. The statements are built from the kind letter and slot numbers only.
*/

SET TERM ^ ;

/* Name of an amount column: kind '1' debit, '2' credit, '3' investment; PSIDE 'DEB' or 'CRE'. */
CREATE FUNCTION ACCOUNT_COLUMN (PTYPE CHAR(1), PSLOT INTEGER, PSIDE CHAR(3))
RETURNS VARCHAR(31)
AS
BEGIN
  IF (PTYPE NOT IN ('1', '2', '3') OR PSLOT IS NULL OR PSLOT < 1 OR PSLOT > 30 OR PSIDE NOT IN ('DEB', 'CRE')) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'No amount column for kind ' || COALESCE(PTYPE, 'null') || ', slot ' || COALESCE(PSLOT, 'null');
  RETURN 'TR' || DECODE(PTYPE, '1', 'D', '2', 'C', 'I') || 'ACC' || LPAD(PSLOT, 2, '0') || PSIDE || 'AA';
END^

/* "COALESCE(col, 0) <> 0" for both columns of a slot, joined with OR. */
CREATE FUNCTION ACCOUNT_PAIR_NONZERO (PTYPE CHAR(1), PSLOT INTEGER)
RETURNS VARCHAR(200)
AS
BEGIN
  RETURN 'COALESCE(' || ACCOUNT_COLUMN(PTYPE, PSLOT, 'DEB') || ', 0) <> 0 OR COALESCE('
      || ACCOUNT_COLUMN(PTYPE, PSLOT, 'CRE') || ', 0) <> 0';
END^

/*
  Moves the amount pairs of slots PFROM..PTO of kind PTYPE by PSTEP (+1 or -1) in every
  transaction row and empties the slot left behind (PFROM for +1, PTO for -1).
  The pair that is moved onto (PTO + 1 or PFROM - 1) is overwritten.
*/
CREATE PROCEDURE ACCOUNT_COLUMNS_SHIFT (PTYPE CHAR(1), PFROM INTEGER, PTO INTEGER, PSTEP INTEGER)
AS
  DECLARE VARIABLE i INTEGER;
  DECLARE VARIABLE sets VARCHAR(8000) = '';
  DECLARE VARIABLE cond VARCHAR(8000) = '';
  DECLARE VARIABLE vacated INTEGER;
BEGIN
  IF (PFROM IS NULL OR PTO IS NULL OR PFROM > PTO) THEN EXIT;
  IF (PSTEP NOT IN (1, -1) OR PFROM + PSTEP < 1 OR PTO + PSTEP > 30) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'Account slots ' || PFROM || '..' || PTO || ' cannot move by ' || COALESCE(PSTEP, 'null');
  i = PFROM;
  WHILE (i <= PTO) DO
  BEGIN
    sets = sets || ACCOUNT_COLUMN(PTYPE, i + PSTEP, 'DEB') || ' = ' || ACCOUNT_COLUMN(PTYPE, i, 'DEB') || ', '
                || ACCOUNT_COLUMN(PTYPE, i + PSTEP, 'CRE') || ' = ' || ACCOUNT_COLUMN(PTYPE, i, 'CRE') || ', ';
    cond = cond || ACCOUNT_PAIR_NONZERO(PTYPE, i) || ' OR ';
    i = i + 1;
  END
  vacated = IIF(PSTEP = 1, PFROM, PTO);
  sets = sets || ACCOUNT_COLUMN(PTYPE, vacated, 'DEB') || ' = 0, ' || ACCOUNT_COLUMN(PTYPE, vacated, 'CRE') || ' = 0';
  cond = cond || ACCOUNT_PAIR_NONZERO(PTYPE, IIF(PSTEP = 1, PTO + 1, PFROM - 1));
  EXECUTE STATEMENT 'UPDATE TRANSACTIONS SET ' || sets || ' WHERE ' || cond;
END^

/* Exchanges the amount pairs of two slots of one kind in every transaction row. */
CREATE PROCEDURE ACCOUNT_COLUMNS_SWAP (PTYPE CHAR(1), PSLOT1 INTEGER, PSLOT2 INTEGER)
AS
  DECLARE VARIABLE d1 VARCHAR(31);
  DECLARE VARIABLE c1 VARCHAR(31);
  DECLARE VARIABLE d2 VARCHAR(31);
  DECLARE VARIABLE c2 VARCHAR(31);
BEGIN
  IF (PSLOT1 = PSLOT2) THEN EXIT;
  d1 = ACCOUNT_COLUMN(PTYPE, PSLOT1, 'DEB');
  c1 = ACCOUNT_COLUMN(PTYPE, PSLOT1, 'CRE');
  d2 = ACCOUNT_COLUMN(PTYPE, PSLOT2, 'DEB');
  c2 = ACCOUNT_COLUMN(PTYPE, PSLOT2, 'CRE');
  /* one UPDATE: every right-hand side reads the row as it was, so the pairs swap */
  EXECUTE STATEMENT 'UPDATE TRANSACTIONS SET ' || d1 || ' = ' || d2 || ', ' || c1 || ' = ' || c2 || ', '
      || d2 || ' = ' || d1 || ', ' || c2 || ' = ' || c1
      || ' WHERE ' || ACCOUNT_PAIR_NONZERO(PTYPE, PSLOT1) || ' OR ' || ACCOUNT_PAIR_NONZERO(PTYPE, PSLOT2);
END^

/*
  The money of a deleted account leaves every transaction row:
  rows whose non-zero amounts all sit in the account's pair are deleted; in every other
  row (a transfer, for instance) only the account's pair is zeroed, so the other side's
  money stays where it was. The slots above then move down by one, which leaves the
  highest slot empty for the next account that takes it.
*/
CREATE PROCEDURE ACCOUNT_SLOT_REMOVE (PTYPE CHAR(1), PSLOT INTEGER)
AS
  DECLARE VARIABLE k CHAR(1);
  DECLARE VARIABLE i INTEGER;
  DECLARE VARIABLE others VARCHAR(16000) = '';
BEGIN
  IF (PSLOT IS NULL OR PSLOT < 1 OR PSLOT > 30) THEN EXIT;
  FOR SELECT K FROM (SELECT '1' AS K FROM RDB$DATABASE UNION ALL SELECT '2' FROM RDB$DATABASE
                     UNION ALL SELECT '3' FROM RDB$DATABASE) INTO k DO
  BEGIN
    i = 1;
    WHILE (i <= 30) DO
    BEGIN
      IF (k <> PTYPE OR i <> PSLOT) THEN
        others = others || ' AND COALESCE(' || ACCOUNT_COLUMN(k, i, 'DEB') || ', 0) = 0 AND COALESCE('
                        || ACCOUNT_COLUMN(k, i, 'CRE') || ', 0) = 0';
      i = i + 1;
    END
  END
  EXECUTE STATEMENT 'DELETE FROM TRANSACTIONS WHERE (' || ACCOUNT_PAIR_NONZERO(PTYPE, PSLOT) || ')' || others;
  EXECUTE STATEMENT 'UPDATE TRANSACTIONS SET ' || ACCOUNT_COLUMN(PTYPE, PSLOT, 'DEB') || ' = 0, '
      || ACCOUNT_COLUMN(PTYPE, PSLOT, 'CRE') || ' = 0 WHERE ' || ACCOUNT_PAIR_NONZERO(PTYPE, PSLOT);
  IF (PSLOT < 30) THEN
    EXECUTE PROCEDURE ACCOUNT_COLUMNS_SHIFT(PTYPE, PSLOT + 1, 30, -1);
END^

SET TERM ; ^

COMMIT;
