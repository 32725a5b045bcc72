/*
  Tallicor database: parameters and running balances.

  Running balances. Actual rows (TRST '1') in (TRDATE, TRORDER, TRID) order, then forecast
  rows (TRST '0') in the same order, form one sequence: a forecast row's balances continue
  from the final balances of the actual rows. After each row:
    TRBALDEB  = opening balances of the debit accounts + sum of TRDACCAA
    TRBALCRE  = - opening balances of the credit cards + sum of TRCACCAA
    TRBALANCE = TRBALDEB + TRBALCRE          (on hand)
    TRBALREIM = - sum of (TRDACCAA + TRCACCAA) over rows with TRTYPE 'R'
    TRBALSPEC = - sum of (TRDACCAA + TRCACCAA) over rows with TRTYPE 'S'
    TRBALINV  = opening balances of the investment accounts + sum of TRIACCAA
  with nulls taken as 0. This is the one balance every figure shows (the accounts section,
  the register, the forecast, the period balances):
  - an opening balance (ACBALANCE) counts on its date (ACBALANCEDATE), before the rows of
    that day; without a date it counts from the start. A credit card's opening balance is
    the amount owed on it, so it enters the card balance negated. A forecast row counts the
    opening balances up to the later of its own date and the last actual row's date.
  - every balance is kept to cents (rounded after each row), so zero is zero.
  Scheduled definitions and period balance rows carry no running balances.

  Where the work starts: the triggers mark changed rows (TRRECALC, TRRECALCSOFT) and write
  the positions that rows left to RECALC_POINTS. Every row before the first mark and before
  the row following the earliest point holds correct balances, so a run may start there.
  A pass writes a row only when it is marked or its balances change.
*/

SET TERM ^ ;

/*
  Stores a parameter. One name has one value: an option shared with the mobile client (a
  "GO" item) takes the place of a PARAMS row of the same name, which is removed, and the
  parameter list reads the shared option. PFLAG 0: a PARAMS row, unless a shared option
  has that name, which then takes the value and is marked to be sent. PFLAG 1: always a
  shared option (created when missing).
*/
CREATE PROCEDURE SET_PARAM (PNAME VARCHAR(60), PDATA VARCHAR(255), PFLAG SMALLINT)
AS
BEGIN
  IF (PNAME IS NULL OR TRIM(PNAME) = '') THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'A parameter needs a name.';
  IF (COALESCE(PFLAG, 0) = 1 OR EXISTS (SELECT 1 FROM TITLES WHERE TITYPE = 'GO' AND TIDSC60 = :PNAME)) THEN
  BEGIN
    IF (EXISTS (SELECT 1 FROM TITLES WHERE TITYPE = 'GO' AND TIDSC60 = :PNAME)) THEN
      UPDATE TITLES SET TIDSC30 = :PDATA, TISYNC = 1
      WHERE TITYPE = 'GO' AND TIDSC60 = :PNAME AND TIDSC30 IS DISTINCT FROM :PDATA;
    ELSE
      INSERT INTO TITLES (TITYPE, TIDSC60, TIDSC30, TISYNC) VALUES ('GO', :PNAME, :PDATA, 1);
    DELETE FROM PARAMS WHERE PANAME = :PNAME;
  END
  ELSE
    UPDATE OR INSERT INTO PARAMS (PANAME, PADATA) VALUES (:PNAME, :PDATA) MATCHING (PANAME);
END^

/*
  First row of kind PST whose balances may be wrong: the first marked row, or the first
  row after the earliest point the kind's rows left. Null when there is none.
*/
CREATE PROCEDURE TR_RECALC_START (PST CHAR(1))
RETURNS (SDATE DATE, SORDER INTEGER, SID INTEGER)
AS
  DECLARE VARIABLE pdate DATE;
  DECLARE VARIABLE porder INTEGER;
  DECLARE VARIABLE pid INTEGER;
  DECLARE VARIABLE d DATE;
  DECLARE VARIABLE o INTEGER;
  DECLARE VARIABLE i INTEGER;
BEGIN
  SELECT FIRST 1 TRDATE, TRORDER, TRID FROM TRANSACTIONS
  WHERE TRRECALCSOFT > 0 AND TRST = :PST
  PLAN SORT (TRANSACTIONS INDEX (IX_TRANSACTIONS_RECALC))
  ORDER BY TRDATE, TRORDER, TRID
  INTO SDATE, SORDER, SID;

  SELECT FIRST 1 RPDATE, COALESCE(RPORDER, -2147483648), RPTRID FROM RECALC_POINTS
  WHERE RPST = :PST
  ORDER BY RPDATE, RPORDER NULLS FIRST, RPTRID
  INTO pdate, porder, pid;
  IF (pdate IS NOT NULL) THEN
  BEGIN
    SELECT FIRST 1 TRDATE, TRORDER, TRID FROM TRANSACTIONS
    WHERE TRST = :PST AND TRDATE >= :pdate
      AND (TRDATE > :pdate OR TRORDER > :porder OR (TRORDER = :porder AND TRID > :pid))
    ORDER BY TRST, TRDATE, TRORDER, TRID
    INTO d, o, i;
    IF (d IS NOT NULL AND (SDATE IS NULL OR d < SDATE OR (d = SDATE AND (o < SORDER OR (o = SORDER AND i < SID))))) THEN
    BEGIN
      SDATE = d;
      SORDER = o;
      SID = i;
    END
  END
END^

/*
  One pass over the rows of kind PST from the row (PDATE, PORDER, PID) on, starting from
  the balances of the row before it, which hold the opening balances dated up to PAFTER
  (none when PAFTER is null); the later ones are added as the pass reaches their dates.
  Returns the balances after the last row and the number of rows written. The rows are
  read in date order; the rows to write (marked, or with changed balances) are collected
  and then written in storage order. The caller sets TALLICOR_RAW.
*/
CREATE PROCEDURE TR_BALANCE_PASS (PST CHAR(1), PDATE DATE, PORDER INTEGER, PID INTEGER,
  PDEB DOUBLE PRECISION, PCRE DOUBLE PRECISION, PREIM DOUBLE PRECISION,
  PSPEC DOUBLE PRECISION, PINV DOUBLE PRECISION, PAFTER DATE)
RETURNS (ODEB DOUBLE PRECISION, OCRE DOUBLE PRECISION, OREIM DOUBLE PRECISION,
  OSPEC DOUBLE PRECISION, OINV DOUBLE PRECISION, OWRITTEN INTEGER)
AS
  DECLARE VARIABLE t CHAR(1);
  DECLARE VARIABLE rdate DATE;
  DECLARE VARIABLE d DOUBLE PRECISION;
  DECLARE VARIABLE c DOUBLE PRECISION;
  DECLARE VARIABLE i DOUBLE PRECISION;
  DECLARE VARIABLE bal DOUBLE PRECISION;
  DECLARE VARIABLE sdeb DOUBLE PRECISION;
  DECLARE VARIABLE scre DOUBLE PRECISION;
  DECLARE VARIABLE sbal DOUBLE PRECISION;
  DECLARE VARIABLE sreim DOUBLE PRECISION;
  DECLARE VARIABLE sspec DOUBLE PRECISION;
  DECLARE VARIABLE sinv DOUBLE PRECISION;
  DECLARE VARIABLE mark1 INTEGER;
  DECLARE VARIABLE mark2 INTEGER;
  DECLARE VARIABLE k CHAR(8) CHARACTER SET OCTETS;
  DECLARE VARIABLE odate DATE;
  DECLARE VARIABLE od DOUBLE PRECISION;
  DECLARE VARIABLE oc DOUBLE PRECISION;
  DECLARE VARIABLE oi DOUBLE PRECISION;
  DECLARE openings CURSOR FOR (
    SELECT OPDATE, OPDEB, OPCRE, OPINV FROM V_OPENING_BALANCES
    WHERE :PAFTER IS NULL OR OPDATE > :PAFTER
    ORDER BY OPDATE);
BEGIN
  ODEB = COALESCE(PDEB, 0);
  OCRE = COALESCE(PCRE, 0);
  OREIM = COALESCE(PREIM, 0);
  OSPEC = COALESCE(PSPEC, 0);
  OINV = COALESCE(PINV, 0);
  OWRITTEN = 0;
  IF (PDATE IS NULL) THEN EXIT;
  /* the few opening dates still ahead of the pass, stepped through as it crosses them */
  OPEN openings;
  FETCH openings INTO odate, od, oc, oi;
  IF (ROW_COUNT = 0) THEN odate = NULL;
  DELETE FROM TR_BALANCE_WORK;
  FOR SELECT TRTYPE, TRDATE, TRDACCAA, TRCACCAA, TRIACCAA,
             TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV, TRRECALC, TRRECALCSOFT, RDB$DB_KEY
      FROM TRANSACTIONS
      WHERE TRST = :PST AND TRDATE >= :PDATE
        AND (TRDATE > :PDATE OR TRORDER > :PORDER OR (TRORDER = :PORDER AND TRID >= :PID))
      PLAN SORT (TRANSACTIONS INDEX (IX_TRANSACTIONS_POSITION))
      ORDER BY TRST, TRDATE, TRORDER, TRID
      INTO t, rdate, d, c, i, sdeb, scre, sbal, sreim, sspec, sinv, mark1, mark2, k
  DO
  BEGIN
    WHILE (odate IS NOT NULL AND odate <= rdate) DO
    BEGIN
      ODEB = ROUND(ODEB + od, 2);
      OCRE = ROUND(OCRE + oc, 2);
      OINV = ROUND(OINV + oi, 2);
      FETCH openings INTO odate, od, oc, oi;
      IF (ROW_COUNT = 0) THEN odate = NULL;
    END
    d = COALESCE(d, 0);
    c = COALESCE(c, 0);
    /* kept to cents: a sum of decimal fractions in binary floating point drifts (0.1 + 0.2 - 0.3) */
    ODEB = ROUND(ODEB + d, 2) + 0e0;
    OCRE = ROUND(OCRE + c, 2) + 0e0;
    OINV = ROUND(OINV + COALESCE(i, 0), 2) + 0e0;
    IF (t = 'R') THEN
      OREIM = ROUND(OREIM - (d + c), 2) + 0e0;
    ELSE IF (t = 'S') THEN
      OSPEC = ROUND(OSPEC - (d + c), 2) + 0e0;
    bal = ROUND(ODEB + OCRE, 2) + 0e0;
    IF (COALESCE(mark1, 0) <> 0 OR COALESCE(mark2, 0) <> 0
        OR sdeb IS DISTINCT FROM ODEB OR scre IS DISTINCT FROM OCRE OR sbal IS DISTINCT FROM bal
        OR sreim IS DISTINCT FROM OREIM OR sspec IS DISTINCT FROM OSPEC OR sinv IS DISTINCT FROM OINV) THEN
    BEGIN
      /* DB_KEY: 4 bytes of relation, then the record number, least significant byte first */
      INSERT INTO TR_BALANCE_WORK (WKRECNO, WKKEY, WKDEB, WKCRE, WKBAL, WKREIM, WKSPEC, WKINV)
      VALUES (ASCII_VAL(SUBSTRING(:k FROM 5 FOR 1)) + 256 * (ASCII_VAL(SUBSTRING(:k FROM 6 FOR 1))
                + 256 * (ASCII_VAL(SUBSTRING(:k FROM 7 FOR 1)) + 256 * CAST(ASCII_VAL(SUBSTRING(:k FROM 8 FOR 1)) AS BIGINT))),
              :k, :ODEB, :OCRE, :bal, :OREIM, :OSPEC, :OINV);
      OWRITTEN = OWRITTEN + 1;
    END
  END
  CLOSE openings;
  FOR SELECT WKKEY, WKDEB, WKCRE, WKBAL, WKREIM, WKSPEC, WKINV FROM TR_BALANCE_WORK
      ORDER BY WKRECNO
      INTO k, sdeb, scre, sbal, sreim, sspec, sinv
  DO
    UPDATE TRANSACTIONS SET TRBALDEB = :sdeb, TRBALCRE = :scre, TRBALANCE = :sbal,
      TRBALREIM = :sreim, TRBALSPEC = :sspec, TRBALINV = :sinv, TRRECALC = 0, TRRECALCSOFT = 0
    WHERE RDB$DB_KEY = :k;
  DELETE FROM TR_BALANCE_WORK;
END^

/*
  Balances of the last row of kind PST before the row (PDATE, PORDER, PID), and its date;
  zeros and no date when there is none.
*/
CREATE PROCEDURE TR_BALANCES_BEFORE (PST CHAR(1), PDATE DATE, PORDER INTEGER, PID INTEGER)
RETURNS (ODEB DOUBLE PRECISION, OCRE DOUBLE PRECISION, OREIM DOUBLE PRECISION,
  OSPEC DOUBLE PRECISION, OINV DOUBLE PRECISION, OFOUND SMALLINT, ODATE DATE)
AS
BEGIN
  OFOUND = 0;
  SELECT FIRST 1 COALESCE(TRBALDEB, 0), COALESCE(TRBALCRE, 0), COALESCE(TRBALREIM, 0),
         COALESCE(TRBALSPEC, 0), COALESCE(TRBALINV, 0), 1, TRDATE
  FROM TRANSACTIONS
  WHERE TRST = :PST AND TRDATE <= :PDATE
    AND (TRDATE < :PDATE OR TRORDER < :PORDER OR (TRORDER = :PORDER AND TRID < :PID))
  ORDER BY TRST DESC, TRDATE DESC, TRORDER DESC, TRID DESC
  INTO ODEB, OCRE, OREIM, OSPEC, OINV, OFOUND, ODATE;
  IF (OFOUND = 0) THEN
  BEGIN
    ODEB = 0;
    OCRE = 0;
    OREIM = 0;
    OSPEC = 0;
    OINV = 0;
    ODATE = NULL;
  END
END^

/*
  Balances stored on the last row of kind PST (zeros when the kind has no rows), its position,
  and whether it waits for a recalculation (its stored balances are then not to be trusted).
*/
CREATE PROCEDURE TR_BALANCES_LAST (PST CHAR(1))
RETURNS (ODEB DOUBLE PRECISION, OCRE DOUBLE PRECISION, OREIM DOUBLE PRECISION,
  OSPEC DOUBLE PRECISION, OINV DOUBLE PRECISION, ODATE DATE, OORDER INTEGER, OID INTEGER,
  OMARKED SMALLINT)
AS
  DECLARE VARIABLE found SMALLINT;
  DECLARE VARIABLE d DATE;
BEGIN
  EXECUTE PROCEDURE TR_BALANCES_BEFORE(PST, DATE '9999-12-31', 2147483647, 2147483647)
    RETURNING_VALUES ODEB, OCRE, OREIM, OSPEC, OINV, found, d;
  OMARKED = 0;
  SELECT FIRST 1 TRDATE, TRORDER, TRID, IIF(COALESCE(TRRECALCSOFT, 0) <> 0 OR COALESCE(TRRECALC, 0) <> 0, 1, 0)
  FROM TRANSACTIONS WHERE TRST = :PST
  ORDER BY TRST DESC, TRDATE DESC, TRORDER DESC, TRID DESC
  INTO ODATE, OORDER, OID, OMARKED;
END^

/* Marks and points of rows without running balances are dropped; the points are used up. */
CREATE PROCEDURE TR_RECALC_FINISH
AS
BEGIN
  UPDATE TRANSACTIONS SET TRRECALC = 0, TRRECALCSOFT = 0
  WHERE TRRECALCSOFT > 0 AND TRST NOT IN ('0', '1');
  DELETE FROM RECALC_POINTS;
END^

/*
  Full recalculation: every balance of every actual and forecast row, from the first row,
  whatever the marks say. Rows whose balances do not change and that carry no mark are not
  written.
*/
CREATE PROCEDURE RECALCULATERANSACTIONBALANCES
AS
  DECLARE VARIABLE raw VARCHAR(255);
  DECLARE VARIABLE deb DOUBLE PRECISION;
  DECLARE VARIABLE cre DOUBLE PRECISION;
  DECLARE VARIABLE reim DOUBLE PRECISION;
  DECLARE VARIABLE spec DOUBLE PRECISION;
  DECLARE VARIABLE inv DOUBLE PRECISION;
  DECLARE VARIABLE written INTEGER;
  DECLARE VARIABLE last_actual DATE;
BEGIN
  raw = RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1');
  EXECUTE PROCEDURE TR_BALANCE_PASS('1', DATE '0001-01-01', -2147483648, -2147483648, 0, 0, 0, 0, 0, NULL)
    RETURNING_VALUES deb, cre, reim, spec, inv, written;
  SELECT MAX(TRDATE) FROM TRANSACTIONS WHERE TRST = '1' INTO last_actual;
  EXECUTE PROCEDURE TR_BALANCE_PASS('0', DATE '0001-01-01', -2147483648, -2147483648, deb, cre, reim, spec, inv, last_actual)
    RETURNING_VALUES deb, cre, reim, spec, inv, written;
  EXECUTE PROCEDURE TR_RECALC_FINISH;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', raw);
  WHEN ANY DO
  BEGIN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', raw);
    EXCEPTION;
  END
END^

/*
  Light recalculation: starts at the first row whose balances may be wrong, from the
  balances of the row just before it; rows before that row are not read or written.
  The forecast rows continue from the actual rows' final balances. They are recomputed from
  their first row when those final balances may differ from the ones they were computed
  from: when the actual pass ended on other balances than the last actual row held, when
  the last actual row itself waited for the recalculation (a new or edited row holds no
  balances the forecast ever saw), or when an actual row left the end of the sequence.
  Otherwise they are recomputed from their own first marked position.
*/
CREATE PROCEDURE RECALCULATE_TR_BALANCES_SOFT
AS
  DECLARE VARIABLE raw VARCHAR(255);
  DECLARE VARIABLE sdate DATE;
  DECLARE VARIABLE sorder INTEGER;
  DECLARE VARIABLE sid INTEGER;
  DECLARE VARIABLE deb DOUBLE PRECISION;
  DECLARE VARIABLE cre DOUBLE PRECISION;
  DECLARE VARIABLE reim DOUBLE PRECISION;
  DECLARE VARIABLE spec DOUBLE PRECISION;
  DECLARE VARIABLE inv DOUBLE PRECISION;
  DECLARE VARIABLE odeb DOUBLE PRECISION;
  DECLARE VARIABLE ocre DOUBLE PRECISION;
  DECLARE VARIABLE oreim DOUBLE PRECISION;
  DECLARE VARIABLE ospec DOUBLE PRECISION;
  DECLARE VARIABLE oinv DOUBLE PRECISION;
  DECLARE VARIABLE ldate DATE;
  DECLARE VARIABLE lorder INTEGER;
  DECLARE VARIABLE lid INTEGER;
  DECLARE VARIABLE lmarked SMALLINT;
  DECLARE VARIABLE found SMALLINT;
  DECLARE VARIABLE before_date DATE;
  DECLARE VARIABLE written INTEGER;
  DECLARE VARIABLE forecasts_from_start SMALLINT = 0;
BEGIN
  raw = RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1');

  /* the actual rows' final balances as the forecasts last saw them */
  EXECUTE PROCEDURE TR_BALANCES_LAST('1') RETURNING_VALUES odeb, ocre, oreim, ospec, oinv, ldate, lorder, lid, lmarked;
  deb = odeb;
  cre = ocre;
  reim = oreim;
  spec = ospec;
  inv = oinv;
  IF (lmarked = 1) THEN
    forecasts_from_start = 1;

  /* an actual row left a position after the last actual row: the forecasts lost its amounts */
  IF (EXISTS (SELECT 1 FROM RECALC_POINTS
              WHERE RPST = '1' AND (:ldate IS NULL OR RPDATE > :ldate
                OR (RPDATE = :ldate AND (COALESCE(RPORDER, -2147483648) > :lorder
                  OR (RPORDER = :lorder AND RPTRID > :lid)))))) THEN
    forecasts_from_start = 1;

  EXECUTE PROCEDURE TR_RECALC_START('1') RETURNING_VALUES sdate, sorder, sid;
  IF (sdate IS NOT NULL) THEN
  BEGIN
    EXECUTE PROCEDURE TR_BALANCES_BEFORE('1', sdate, sorder, sid)
      RETURNING_VALUES deb, cre, reim, spec, inv, found, before_date;
    EXECUTE PROCEDURE TR_BALANCE_PASS('1', sdate, sorder, sid, deb, cre, reim, spec, inv, before_date)
      RETURNING_VALUES deb, cre, reim, spec, inv, written;
    IF (deb IS DISTINCT FROM odeb OR cre IS DISTINCT FROM ocre OR reim IS DISTINCT FROM oreim
        OR spec IS DISTINCT FROM ospec OR inv IS DISTINCT FROM oinv) THEN
      forecasts_from_start = 1;
  END
  /* the last actual row's date after the pass: the forecasts hold the opening balances up to it */
  ldate = NULL;
  SELECT MAX(TRDATE) FROM TRANSACTIONS WHERE TRST = '1' INTO ldate;

  IF (forecasts_from_start = 1) THEN
    EXECUTE PROCEDURE TR_BALANCE_PASS('0', DATE '0001-01-01', -2147483648, -2147483648, deb, cre, reim, spec, inv, ldate)
      RETURNING_VALUES deb, cre, reim, spec, inv, written;
  ELSE
  BEGIN
    EXECUTE PROCEDURE TR_RECALC_START('0') RETURNING_VALUES sdate, sorder, sid;
    IF (sdate IS NOT NULL) THEN
    BEGIN
      EXECUTE PROCEDURE TR_BALANCES_BEFORE('0', sdate, sorder, sid)
        RETURNING_VALUES odeb, ocre, oreim, ospec, oinv, found, before_date;
      IF (found = 1) THEN
      BEGIN
        deb = odeb;
        cre = ocre;
        reim = oreim;
        spec = ospec;
        inv = oinv;
        IF (ldate IS NULL OR before_date > ldate) THEN
          ldate = before_date;
      END
      EXECUTE PROCEDURE TR_BALANCE_PASS('0', sdate, sorder, sid, deb, cre, reim, spec, inv, ldate)
        RETURNING_VALUES deb, cre, reim, spec, inv, written;
    END
  END

  EXECUTE PROCEDURE TR_RECALC_FINISH;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', raw);
  WHEN ANY DO
  BEGIN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', raw);
    EXCEPTION;
  END
END^

/*
  Prepares the recalculation after deletions and date changes: the row that follows each
  position a row left gets the recalculation marks (for an actual row at the end, the first
  forecast row), so the pending work shows in the rows themselves.
*/
CREATE PROCEDURE TRANSACTIONS_RECALC_DELETE
AS
  DECLARE VARIABLE raw VARCHAR(255);
  DECLARE VARIABLE st CHAR(1);
  DECLARE VARIABLE pdate DATE;
  DECLARE VARIABLE porder INTEGER;
  DECLARE VARIABLE pid INTEGER;
  DECLARE VARIABLE next_id INTEGER;
BEGIN
  raw = RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1');
  FOR SELECT RPST, RPDATE, COALESCE(RPORDER, -2147483648), RPTRID FROM RECALC_POINTS
      INTO st, pdate, porder, pid
  DO
  BEGIN
    next_id = NULL;
    SELECT FIRST 1 TRID FROM TRANSACTIONS
    WHERE TRST = :st AND TRDATE >= :pdate
      AND (TRDATE > :pdate OR TRORDER > :porder OR (TRORDER = :porder AND TRID > :pid))
    ORDER BY TRST, TRDATE, TRORDER, TRID
    INTO next_id;
    IF (next_id IS NULL AND st = '1') THEN
      SELECT FIRST 1 TRID FROM TRANSACTIONS WHERE TRST = '0' ORDER BY TRST, TRDATE, TRORDER, TRID INTO next_id;
    IF (next_id IS NOT NULL) THEN
      UPDATE TRANSACTIONS SET TRRECALC = 1, TRRECALCSOFT = MAXVALUE(COALESCE(TRRECALCSOFT, 0), 1)
      WHERE TRID = :next_id;
  END
  DELETE FROM RECALC_POINTS;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', raw);
  WHEN ANY DO
  BEGIN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', raw);
    EXCEPTION;
  END
END^

/*
  Whether the pending recalculation is long: more than 5000 rows from the first position
  that needs recomputing to the end of the forecast. PSOFT 1 asks for the light run,
  0 for the full one; both write only from that position on.
*/
CREATE PROCEDURE LONG_RECALCULATION (PSOFT SMALLINT)
RETURNS (PEXISTS SMALLINT)
AS
  DECLARE VARIABLE sdate DATE;
  DECLARE VARIABLE sorder INTEGER;
  DECLARE VARIABLE sid INTEGER;
  DECLARE VARIABLE rows_due INTEGER = 0;
  DECLARE VARIABLE n INTEGER;
BEGIN
  PEXISTS = 0;
  EXECUTE PROCEDURE TR_RECALC_START('1') RETURNING_VALUES sdate, sorder, sid;
  IF (sdate IS NOT NULL) THEN
  BEGIN
    SELECT COUNT(*) FROM (
      SELECT FIRST 5001 1 AS X FROM TRANSACTIONS
      WHERE TRST = '1' AND TRDATE >= :sdate
        AND (TRDATE > :sdate OR TRORDER > :sorder OR (TRORDER = :sorder AND TRID >= :sid)))
    INTO rows_due;
    SELECT COUNT(*) FROM (SELECT FIRST 5001 1 AS X FROM TRANSACTIONS WHERE TRST = '0') INTO n;
    rows_due = rows_due + n;
  END
  ELSE
  BEGIN
    EXECUTE PROCEDURE TR_RECALC_START('0') RETURNING_VALUES sdate, sorder, sid;
    IF (sdate IS NOT NULL) THEN
      SELECT COUNT(*) FROM (
        SELECT FIRST 5001 1 AS X FROM TRANSACTIONS
        WHERE TRST = '0' AND TRDATE >= :sdate
          AND (TRDATE > :sdate OR TRORDER > :sorder OR (TRORDER = :sorder AND TRID >= :sid)))
      INTO rows_due;
  END
  IF (rows_due > 5000) THEN PEXISTS = 1;
END^

/* Last day of the month of PDATE. */
CREATE FUNCTION MONTH_END (PDATE DATE)
RETURNS DATE
AS
BEGIN
  RETURN DATEADD(-1 DAY TO DATEADD(1 MONTH TO DATEADD(1 - EXTRACT(DAY FROM PDATE) DAY TO PDATE)));
END^

/*
  Period balances: one row per calendar month (TRST 'P', type 10, dated the month's last
  day) holding the balances at the month's end: the opening balances dated up to then plus
  the actual transactions, kept to cents, from the first month with a transaction or a
  dated opening balance to the later of the last such month and the current one. Months
  without transactions carry the balances on. Worked out from the amounts themselves, so
  they hold even while a recalculation is pending.
*/
CREATE PROCEDURE TR_BALANCES_BY_PN
AS
  DECLARE VARIABLE first_date DATE;
  DECLARE VARIABLE last_date DATE;
  DECLARE VARIABLE month_start DATE;
  DECLARE VARIABLE month_last DATE;
  DECLARE VARIABLE y INTEGER;
  DECLARE VARIABLE m INTEGER;
  DECLARE VARIABLE d DOUBLE PRECISION;
  DECLARE VARIABLE c DOUBLE PRECISION;
  DECLARE VARIABLE i DOUBLE PRECISION;
  DECLARE VARIABLE r DOUBLE PRECISION;
  DECLARE VARIABLE s DOUBLE PRECISION;
  DECLARE VARIABLE deb DOUBLE PRECISION = 0;
  DECLARE VARIABLE cre DOUBLE PRECISION = 0;
  DECLARE VARIABLE inv DOUBLE PRECISION = 0;
  DECLARE VARIABLE reim DOUBLE PRECISION = 0;
  DECLARE VARIABLE spec DOUBLE PRECISION = 0;
  DECLARE VARIABLE odate DATE;
  DECLARE VARIABLE od DOUBLE PRECISION;
  DECLARE VARIABLE oc DOUBLE PRECISION;
  DECLARE VARIABLE oi DOUBLE PRECISION;
  DECLARE VARIABLE month_no INTEGER;
  DECLARE openings CURSOR FOR (SELECT OPDATE, OPDEB, OPCRE, OPINV FROM V_OPENING_BALANCES ORDER BY OPDATE);
  DECLARE months CURSOR FOR (
    SELECT TRFY, TRPN, SUM(COALESCE(TRDACCAA, 0)) AS D, SUM(COALESCE(TRCACCAA, 0)) AS C,
           SUM(COALESCE(TRIACCAA, 0)) AS I,
           SUM(IIF(TRTYPE = 'R', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0)) AS R,
           SUM(IIF(TRTYPE = 'S', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0)) AS S
    FROM TRANSACTIONS
    WHERE TRST = '1'
    GROUP BY TRFY, TRPN
    ORDER BY TRFY, TRPN);
BEGIN
  DELETE FROM TRANSACTIONS WHERE TRST = 'P';
  SELECT MIN(TRDATE), MAX(TRDATE) FROM TRANSACTIONS WHERE TRST = '1' INTO first_date, last_date;
  SELECT MINVALUE(COALESCE(MIN(OPDATE), :first_date), COALESCE(:first_date, MIN(OPDATE))),
         MAXVALUE(COALESCE(MAX(OPDATE), :last_date), COALESCE(:last_date, MAX(OPDATE)))
  FROM V_OPENING_BALANCES WHERE OPDATE > DATE '0001-01-01'
  INTO first_date, last_date;
  IF (first_date IS NULL) THEN EXIT;
  IF (last_date < CURRENT_DATE) THEN last_date = CURRENT_DATE;
  month_start = DATEADD(1 - EXTRACT(DAY FROM first_date) DAY TO first_date);

  OPEN openings;
  FETCH openings INTO odate, od, oc, oi;
  IF (ROW_COUNT = 0) THEN odate = NULL;
  OPEN months;
  FETCH months INTO y, m, d, c, i, r, s;
  IF (ROW_COUNT = 0) THEN y = NULL;
  WHILE (month_start <= last_date) DO
  BEGIN
    month_last = MONTH_END(month_start);
    WHILE (odate IS NOT NULL AND odate <= month_last) DO
    BEGIN
      deb = ROUND(deb + od, 2) + 0e0;
      cre = ROUND(cre + oc, 2) + 0e0;
      inv = ROUND(inv + oi, 2) + 0e0;
      FETCH openings INTO odate, od, oc, oi;
      IF (ROW_COUNT = 0) THEN odate = NULL;
    END
    month_no = EXTRACT(YEAR FROM month_start) * 12 + EXTRACT(MONTH FROM month_start);
    WHILE (y IS NOT NULL AND y * 12 + m <= month_no) DO
    BEGIN
      deb = ROUND(deb + d, 2) + 0e0;
      cre = ROUND(cre + c, 2) + 0e0;
      inv = ROUND(inv + i, 2) + 0e0;
      reim = ROUND(reim - r, 2) + 0e0;
      spec = ROUND(spec - s, 2) + 0e0;
      FETCH months INTO y, m, d, c, i, r, s;
      IF (ROW_COUNT = 0) THEN y = NULL;
    END
    INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV)
    VALUES ('P', 10, :month_last, :deb, :cre, ROUND(:deb + :cre, 2) + 0e0, :reim, :spec, :inv);
    month_start = DATEADD(1 MONTH TO month_start);
  END
  CLOSE months;
  CLOSE openings;
END^

SET TERM ; ^

COMMIT;
