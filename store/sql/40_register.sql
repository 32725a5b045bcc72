/*
  Tallicor database: the register's procedures.
*/

SET TERM ^ ;

/*
  Balance of one account right after a transaction row, as the running balances count it:
  the net amount (DEBAA - CREAA) of its slot over every row up to and including the row at
  (PDATE, PORDER) in register order, plus its opening balance once the opening date is
  reached, kept to cents. Actual rows (PST '1') count the actual rows up to the position and
  an opening balance dated up to PDATE; forecast rows (PST '0') count every actual row and
  the forecast rows up to the position, and an opening balance dated up to the later of
  PDATE and the last actual row's date. An opening balance without a date always counts. PACCORDER names the account: debit slots 1 .. 30,
  credit-card slots 31 .. 60, investment slots 65 .. 94. Any other ordinal or kind gives 0.
*/
CREATE OR ALTER PROCEDURE GETBALANCEBYDOCBYACCOUNT (PDATE DATE, PORDER INTEGER, PST CHAR(1), PACCORDER INTEGER)
RETURNS (BALANCE DOUBLE PRECISION)
AS
  DECLARE VARIABLE kind CHAR(1);
  DECLARE VARIABLE slot INTEGER;
  DECLARE VARIABLE net DOUBLE PRECISION;
  DECLARE VARIABLE amount VARCHAR(200);
  DECLARE VARIABLE reached DATE;
BEGIN
  BALANCE = 0;
  IF (PDATE IS NULL OR PST IS NULL OR PACCORDER IS NULL OR PST NOT IN ('0', '1')) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  IF (PACCORDER BETWEEN 1 AND 30) THEN
  BEGIN
    kind = '1';
    slot = PACCORDER;
  END
  ELSE IF (PACCORDER BETWEEN 31 AND 60) THEN
  BEGIN
    kind = '2';
    slot = PACCORDER - 30;
  END
  ELSE IF (PACCORDER BETWEEN 65 AND 94) THEN
  BEGIN
    kind = '3';
    slot = PACCORDER - 64;
  END
  ELSE
  BEGIN
    SUSPEND;
    EXIT;
  END

  reached = PDATE;
  IF (PST = '0') THEN
    SELECT MAXVALUE(:PDATE, COALESCE(MAX(TRDATE), :PDATE)) FROM TRANSACTIONS WHERE TRST = '1' INTO reached;
  SELECT FIRST 1 IIF(COALESCE(ACBALANCEDATE, DATE '0001-01-01') <= :reached, COALESCE(ACBALANCE, 0), 0)
  FROM ACCOUNTS WHERE ACTYPE = :kind AND ACORDERINGRID = :slot
  INTO BALANCE;
  BALANCE = COALESCE(BALANCE, 0);

  /* the column names come from the kind letter and the slot number only; the values are bound */
  amount = 'COALESCE(SUM(' || ACCOUNT_COLUMN(kind, slot, 'DEB') || '), 0) - COALESCE(SUM('
      || ACCOUNT_COLUMN(kind, slot, 'CRE') || '), 0)';
  IF (PST = '1') THEN
    EXECUTE STATEMENT ('SELECT ' || amount || ' FROM TRANSACTIONS WHERE TRST = ''1'''
        || ' AND (TRDATE < :d OR (TRDATE = :d AND COALESCE(TRORDER, 0) <= :o))')
      (d := PDATE, o := COALESCE(PORDER, 0))
      INTO net;
  ELSE
    EXECUTE STATEMENT ('SELECT ' || amount || ' FROM TRANSACTIONS WHERE TRST = ''1'''
        || ' OR (TRST = ''0'' AND (TRDATE < :d OR (TRDATE = :d AND COALESCE(TRORDER, 0) <= :o)))')
      (d := PDATE, o := COALESCE(PORDER, 0))
      INTO net;
  /* a credit card's balance is the amount owed on it */
  IF (kind = '2') THEN
    net = -net;
  BALANCE = ROUND(BALANCE + COALESCE(net, 0), 2) + 0e0;
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
