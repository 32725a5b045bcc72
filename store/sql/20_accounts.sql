/*
  Tallicor database: moving accounts between slots, and the balance of one account.

  An account's slot (ACCOUNTS.ACORDERINGRID) is also the number of its pair of amount
  columns in every TRANSACTIONS row (actual, forecast and scheduled). Every move below
  changes the accounts' slots and the amount columns of all rows in the caller's database
  transaction, so no amount ever changes account, and the slots of a kind stay 1..n. The
  moves run with the context variable TALLICOR_SLOTS set: only then does the database let a
  slot change, and the moved amounts are not taken for an edit of a scheduled transaction
  or a forecast row (see the triggers).
*/

SET TERM ^ ;

/*
  Moves the amount pair of slot PFROM to slot PTO in every transaction row; the pairs in
  between move one slot towards PFROM. One UPDATE: every right-hand side reads the row as
  it was, so the pairs rotate without a spare column.
*/
CREATE PROCEDURE ACCOUNT_COLUMNS_ROTATE (PTYPE CHAR(1), PFROM INTEGER, PTO INTEGER)
AS
  DECLARE VARIABLE i INTEGER;
  DECLARE VARIABLE step INTEGER;
  DECLARE VARIABLE sets VARCHAR(8000) = '';
  DECLARE VARIABLE cond VARCHAR(8000) = '';
BEGIN
  IF (PFROM IS NULL OR PTO IS NULL OR PFROM = PTO) THEN EXIT;
  step = IIF(PFROM < PTO, 1, -1);
  i = PFROM;
  WHILE (i <> PTO) DO
  BEGIN
    sets = sets || ACCOUNT_COLUMN(PTYPE, i, 'DEB') || ' = ' || ACCOUNT_COLUMN(PTYPE, i + step, 'DEB') || ', '
                || ACCOUNT_COLUMN(PTYPE, i, 'CRE') || ' = ' || ACCOUNT_COLUMN(PTYPE, i + step, 'CRE') || ', ';
    cond = cond || ACCOUNT_PAIR_NONZERO(PTYPE, i) || ' OR ';
    i = i + step;
  END
  sets = sets || ACCOUNT_COLUMN(PTYPE, PTO, 'DEB') || ' = ' || ACCOUNT_COLUMN(PTYPE, PFROM, 'DEB') || ', '
              || ACCOUNT_COLUMN(PTYPE, PTO, 'CRE') || ' = ' || ACCOUNT_COLUMN(PTYPE, PFROM, 'CRE');
  cond = cond || ACCOUNT_PAIR_NONZERO(PTYPE, PTO);
  EXECUTE STATEMENT 'UPDATE TRANSACTIONS SET ' || sets || ' WHERE ' || cond;
END^

/*
  Moves the account in slot PID of kind PTYPE one slot up (PUPDOWN 1) or down (0),
  exchanging places and amount columns with its neighbour. PNEWID is the account's new
  slot, or 0 when nothing moved (the first account up, the last one down, no such account).
*/
CREATE PROCEDURE UPDOWN_ACCOUNT (PID INTEGER, PTYPE CHAR(1), PUPDOWN SMALLINT)
RETURNS (PNEWID INTEGER)
AS
  DECLARE VARIABLE target INTEGER;
  DECLARE VARIABLE slots VARCHAR(255);
BEGIN
  PNEWID = 0;
  IF (PID IS NULL OR PTYPE IS NULL OR PUPDOWN IS NULL) THEN EXIT;
  target = IIF(PUPDOWN = 1, PID - 1, PID + 1);
  IF (target < 1 OR target > 30) THEN EXIT;
  IF (NOT EXISTS (SELECT 1 FROM ACCOUNTS WHERE ACTYPE = :PTYPE AND ACORDERINGRID = :PID)) THEN EXIT;
  IF (NOT EXISTS (SELECT 1 FROM ACCOUNTS WHERE ACTYPE = :PTYPE AND ACORDERINGRID = :target)) THEN EXIT;
  slots = RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS', '1');
  EXECUTE PROCEDURE ACCOUNT_COLUMNS_SWAP(PTYPE, PID, target);
  UPDATE ACCOUNTS SET ACORDERINGRID = IIF(ACORDERINGRID = :PID, :target, :PID)
  WHERE ACTYPE = :PTYPE AND ACORDERINGRID IN (:PID, :target);
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS', slots);
  PNEWID = target;
  WHEN ANY DO
  BEGIN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS', slots);
    EXCEPTION;
  END
END^

/*
  Moves the account in slot PORDER_FROM of kind PTYPE to slot PORDER_TO (a target past
  the last account means the last slot); the accounts in between move one slot towards
  PORDER_FROM, each with its amount columns.
*/
CREATE PROCEDURE CHANGEGRIDORDER (PTYPE CHAR(1), PORDER_FROM INTEGER, PORDER_TO INTEGER)
AS
  DECLARE VARIABLE last_slot INTEGER;
  DECLARE VARIABLE target INTEGER;
  DECLARE VARIABLE slots VARCHAR(255);
BEGIN
  IF (PTYPE IS NULL OR PORDER_FROM IS NULL OR PORDER_TO IS NULL) THEN EXIT;
  SELECT COALESCE(MAX(ACORDERINGRID), 0) FROM ACCOUNTS WHERE ACTYPE = :PTYPE INTO last_slot;
  target = PORDER_TO;
  IF (target > last_slot) THEN target = last_slot;
  IF (target < 1) THEN target = 1;
  IF (target = PORDER_FROM) THEN EXIT;
  IF (NOT EXISTS (SELECT 1 FROM ACCOUNTS WHERE ACTYPE = :PTYPE AND ACORDERINGRID = :PORDER_FROM)) THEN EXIT;
  slots = RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS', '1');
  EXECUTE PROCEDURE ACCOUNT_COLUMNS_ROTATE(PTYPE, PORDER_FROM, target);
  UPDATE ACCOUNTS SET ACORDERINGRID = CASE
      WHEN ACORDERINGRID = :PORDER_FROM THEN :target
      WHEN :PORDER_FROM < :target THEN ACORDERINGRID - 1
      ELSE ACORDERINGRID + 1 END
  WHERE ACTYPE = :PTYPE
    AND ACORDERINGRID BETWEEN MINVALUE(:PORDER_FROM, :target) AND MAXVALUE(:PORDER_FROM, :target);
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS', slots);
  WHEN ANY DO
  BEGIN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS', slots);
    EXCEPTION;
  END
END^

/*
  Current balance of the account in slot PORDER of kind PTYPE: its opening balance plus
  the net amount (DEBAA - CREAA) of its slot over all actual transactions, kept to cents;
  for a credit card, the amount owed (the net amount is subtracted, as in
  V_BALANCE_BY_ACCOUNT).
*/
CREATE PROCEDURE SP_BALANCE_BY_ACCOUNT (PTYPE CHAR(1), PORDER INTEGER)
RETURNS (TRBAL DOUBLE PRECISION)
AS
  DECLARE VARIABLE net DOUBLE PRECISION;
BEGIN
  TRBAL = 0;
  IF (PTYPE IS NOT NULL AND PORDER BETWEEN 1 AND 30) THEN
  BEGIN
    SELECT FIRST 1 COALESCE(ACBALANCE, 0) FROM ACCOUNTS WHERE ACTYPE = :PTYPE AND ACORDERINGRID = :PORDER
    INTO TRBAL;
    /* the column names come from the kind letter and the slot number only */
    EXECUTE STATEMENT 'SELECT COALESCE(SUM(' || ACCOUNT_COLUMN(PTYPE, PORDER, 'DEB') || '), 0) - COALESCE(SUM('
        || ACCOUNT_COLUMN(PTYPE, PORDER, 'CRE') || '), 0) FROM TRANSACTIONS WHERE TRST = ''1'''
      INTO net;
    IF (PTYPE = '2') THEN
      net = -net;
    TRBAL = ROUND(COALESCE(TRBAL, 0) + COALESCE(net, 0), 2) + 0e0;
  END
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
