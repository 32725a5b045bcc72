/*
  Tallicor database: parameters and running balances.

  Running balances. Actual rows (TRST '1') in (TRDATE, TRORDER, TRID) order, then forecast
  rows (TRST '0') in the same order, form one sequence: a forecast row's balances continue
  from the final balances of the actual rows. After each row:
    TRBALDEB  = sum of TRDACCAA              (debit accounts)
    TRBALCRE  = sum of TRCACCAA              (credit cards)
    TRBALANCE = TRBALDEB + TRBALCRE          (on hand)
    TRBALREIM = - sum of (TRDACCAA + TRCACCAA) over rows with TRTYPE 'R'
    TRBALSPEC = - sum of (TRDACCAA + TRCACCAA) over rows with TRTYPE 'S'
    TRBALINV  = sum of TRIACCAA              (investment accounts)
  with nulls taken as 0. Scheduled definitions and period balance rows carry no running
  balances.

  Where the work starts: the triggers mark changed rows (TRRECALC, TRRECALCSOFT) and write
  the positions that rows left to RECALC_POINTS. Every row before the first mark and before
  the row following the earliest point holds correct balances, so a run may start there.
  A pass writes a row only when it is marked or its balances change.
*/

SET TERM ^ ;

/*
  Stores a parameter. PFLAG 0: a PARAMS row, unless an option shared with the mobile
  client ("GO" item) has that name, which then takes the value and is marked to be sent.
  PFLAG 1: always a shared option (created when missing).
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
  the balances of the row before it. Returns the balances after the last row and the
  number of rows written. The rows are read in date order; the rows to write (marked, or
  with changed balances) are collected and then written in storage order. The caller sets
  TALLICOR_RAW.
*/
CREATE PROCEDURE TR_BALANCE_PASS (PST CHAR(1), PDATE DATE, PORDER INTEGER, PID INTEGER,
  PDEB DOUBLE PRECISION, PCRE DOUBLE PRECISION, PREIM DOUBLE PRECISION,
  PSPEC DOUBLE PRECISION, PINV DOUBLE PRECISION)
RETURNS (ODEB DOUBLE PRECISION, OCRE DOUBLE PRECISION, OREIM DOUBLE PRECISION,
  OSPEC DOUBLE PRECISION, OINV DOUBLE PRECISION, OWRITTEN INTEGER)
AS
  DECLARE VARIABLE t CHAR(1);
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
BEGIN
  ODEB = COALESCE(PDEB, 0);
  OCRE = COALESCE(PCRE, 0);
  OREIM = COALESCE(PREIM, 0);
  OSPEC = COALESCE(PSPEC, 0);
  OINV = COALESCE(PINV, 0);
  OWRITTEN = 0;
  IF (PDATE IS NULL) THEN EXIT;
  DELETE FROM TR_BALANCE_WORK;
  FOR SELECT TRTYPE, TRDACCAA, TRCACCAA, TRIACCAA,
             TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV, TRRECALC, TRRECALCSOFT, RDB$DB_KEY
      FROM TRANSACTIONS
      WHERE TRST = :PST AND TRDATE >= :PDATE
        AND (TRDATE > :PDATE OR TRORDER > :PORDER OR (TRORDER = :PORDER AND TRID >= :PID))
      PLAN SORT (TRANSACTIONS INDEX (IX_TRANSACTIONS_POSITION))
      ORDER BY TRST, TRDATE, TRORDER, TRID
      INTO t, d, c, i, sdeb, scre, sbal, sreim, sspec, sinv, mark1, mark2, k
  DO
  BEGIN
    d = COALESCE(d, 0);
    c = COALESCE(c, 0);
    ODEB = ODEB + d;
    OCRE = OCRE + c;
    OINV = OINV + COALESCE(i, 0);
    IF (t = 'R') THEN
      OREIM = OREIM - (d + c);
    ELSE IF (t = 'S') THEN
      OSPEC = OSPEC - (d + c);
    bal = ODEB + OCRE;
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
  FOR SELECT WKKEY, WKDEB, WKCRE, WKBAL, WKREIM, WKSPEC, WKINV FROM TR_BALANCE_WORK
      ORDER BY WKRECNO
      INTO k, sdeb, scre, sbal, sreim, sspec, sinv
  DO
    UPDATE TRANSACTIONS SET TRBALDEB = :sdeb, TRBALCRE = :scre, TRBALANCE = :sbal,
      TRBALREIM = :sreim, TRBALSPEC = :sspec, TRBALINV = :sinv, TRRECALC = 0, TRRECALCSOFT = 0
    WHERE RDB$DB_KEY = :k;
  DELETE FROM TR_BALANCE_WORK;
END^

/* Balances of the last row of kind PST before the row (PDATE, PORDER, PID); zeros when none. */
CREATE PROCEDURE TR_BALANCES_BEFORE (PST CHAR(1), PDATE DATE, PORDER INTEGER, PID INTEGER)
RETURNS (ODEB DOUBLE PRECISION, OCRE DOUBLE PRECISION, OREIM DOUBLE PRECISION,
  OSPEC DOUBLE PRECISION, OINV DOUBLE PRECISION, OFOUND SMALLINT)
AS
BEGIN
  OFOUND = 0;
  SELECT FIRST 1 COALESCE(TRBALDEB, 0), COALESCE(TRBALCRE, 0), COALESCE(TRBALREIM, 0),
         COALESCE(TRBALSPEC, 0), COALESCE(TRBALINV, 0), 1
  FROM TRANSACTIONS
  WHERE TRST = :PST AND TRDATE <= :PDATE
    AND (TRDATE < :PDATE OR TRORDER < :PORDER OR (TRORDER = :PORDER AND TRID < :PID))
  ORDER BY TRST DESC, TRDATE DESC, TRORDER DESC, TRID DESC
  INTO ODEB, OCRE, OREIM, OSPEC, OINV, OFOUND;
  IF (OFOUND = 0) THEN
  BEGIN
    ODEB = 0;
    OCRE = 0;
    OREIM = 0;
    OSPEC = 0;
    OINV = 0;
  END
END^

/* Balances stored on the last row of kind PST (zeros when the kind has no rows), and its position. */
CREATE PROCEDURE TR_BALANCES_LAST (PST CHAR(1))
RETURNS (ODEB DOUBLE PRECISION, OCRE DOUBLE PRECISION, OREIM DOUBLE PRECISION,
  OSPEC DOUBLE PRECISION, OINV DOUBLE PRECISION, ODATE DATE, OORDER INTEGER, OID INTEGER)
AS
  DECLARE VARIABLE found SMALLINT;
BEGIN
  EXECUTE PROCEDURE TR_BALANCES_BEFORE(PST, DATE '9999-12-31', 2147483647, 2147483647)
    RETURNING_VALUES ODEB, OCRE, OREIM, OSPEC, OINV, found;
  SELECT FIRST 1 TRDATE, TRORDER, TRID FROM TRANSACTIONS WHERE TRST = :PST
  ORDER BY TRST DESC, TRDATE DESC, TRORDER DESC, TRID DESC
  INTO ODATE, OORDER, OID;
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
  Full recalculation: every balance of every actual and forecast row, from the first row.
  Rows whose balances do not change and that carry no mark are not written.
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
BEGIN
  raw = RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1');
  EXECUTE PROCEDURE TR_BALANCE_PASS('1', DATE '0001-01-01', -2147483648, -2147483648, 0, 0, 0, 0, 0)
    RETURNING_VALUES deb, cre, reim, spec, inv, written;
  EXECUTE PROCEDURE TR_BALANCE_PASS('0', DATE '0001-01-01', -2147483648, -2147483648, deb, cre, reim, spec, inv)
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
  The forecast rows are recomputed from their first row when the final balances of the
  actual rows changed (or an actual row left the end of the sequence), otherwise from
  their own first marked position.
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
  DECLARE VARIABLE found SMALLINT;
  DECLARE VARIABLE written INTEGER;
  DECLARE VARIABLE forecasts_from_start SMALLINT = 0;
BEGIN
  raw = RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1');

  /* the actual rows' final balances as the forecasts last saw them */
  EXECUTE PROCEDURE TR_BALANCES_LAST('1') RETURNING_VALUES odeb, ocre, oreim, ospec, oinv, ldate, lorder, lid;
  deb = odeb;
  cre = ocre;
  reim = oreim;
  spec = ospec;
  inv = oinv;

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
      RETURNING_VALUES deb, cre, reim, spec, inv, found;
    EXECUTE PROCEDURE TR_BALANCE_PASS('1', sdate, sorder, sid, deb, cre, reim, spec, inv)
      RETURNING_VALUES deb, cre, reim, spec, inv, written;
    IF (deb IS DISTINCT FROM odeb OR cre IS DISTINCT FROM ocre OR reim IS DISTINCT FROM oreim
        OR spec IS DISTINCT FROM ospec OR inv IS DISTINCT FROM oinv) THEN
      forecasts_from_start = 1;
  END

  IF (forecasts_from_start = 1) THEN
    EXECUTE PROCEDURE TR_BALANCE_PASS('0', DATE '0001-01-01', -2147483648, -2147483648, deb, cre, reim, spec, inv)
      RETURNING_VALUES deb, cre, reim, spec, inv, written;
  ELSE
  BEGIN
    EXECUTE PROCEDURE TR_RECALC_START('0') RETURNING_VALUES sdate, sorder, sid;
    IF (sdate IS NOT NULL) THEN
    BEGIN
      EXECUTE PROCEDURE TR_BALANCES_BEFORE('0', sdate, sorder, sid)
        RETURNING_VALUES odeb, ocre, oreim, ospec, oinv, found;
      IF (found = 1) THEN
      BEGIN
        deb = odeb;
        cre = ocre;
        reim = oreim;
        spec = ospec;
        inv = oinv;
      END
      EXECUTE PROCEDURE TR_BALANCE_PASS('0', sdate, sorder, sid, deb, cre, reim, spec, inv)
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
  day) holding the balances of the actual transactions at the month's end, from the first
  month with transactions to the later of the last such month and the current one. Months
  without transactions carry the balances on. Worked out from the amounts themselves, so
  they hold even while a recalculation is pending.
*/
CREATE PROCEDURE TR_BALANCES_BY_PN
AS
  DECLARE VARIABLE first_date DATE;
  DECLARE VARIABLE last_date DATE;
  DECLARE VARIABLE month_start DATE;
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
BEGIN
  DELETE FROM TRANSACTIONS WHERE TRST = 'P';
  SELECT MIN(TRDATE) FROM TRANSACTIONS WHERE TRST = '1' INTO first_date;
  IF (first_date IS NULL) THEN EXIT;
  SELECT MAX(TRDATE) FROM TRANSACTIONS WHERE TRST = '1' INTO last_date;
  IF (last_date < CURRENT_DATE) THEN last_date = CURRENT_DATE;
  month_start = DATEADD(1 - EXTRACT(DAY FROM first_date) DAY TO first_date);

  FOR SELECT TRFY, TRPN, SUM(COALESCE(TRDACCAA, 0)), SUM(COALESCE(TRCACCAA, 0)), SUM(COALESCE(TRIACCAA, 0)),
             SUM(IIF(TRTYPE = 'R', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0)),
             SUM(IIF(TRTYPE = 'S', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0))
      FROM TRANSACTIONS
      WHERE TRST = '1'
      GROUP BY TRFY, TRPN
      ORDER BY TRFY, TRPN
      INTO y, m, d, c, i, r, s
  DO
  BEGIN
    WHILE (EXTRACT(YEAR FROM month_start) * 12 + EXTRACT(MONTH FROM month_start) < y * 12 + m) DO
    BEGIN
      INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV)
      VALUES ('P', 10, MONTH_END(:month_start), :deb, :cre, :deb + :cre, :reim, :spec, :inv);
      month_start = DATEADD(1 MONTH TO month_start);
    END
    deb = deb + d;
    cre = cre + c;
    inv = inv + i;
    reim = reim - r;
    spec = spec - s;
    INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV)
    VALUES ('P', 10, MONTH_END(:month_start), :deb, :cre, :deb + :cre, :reim, :spec, :inv);
    month_start = DATEADD(1 MONTH TO month_start);
  END
  WHILE (month_start <= last_date) DO
  BEGIN
    INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV)
    VALUES ('P', 10, MONTH_END(:month_start), :deb, :cre, :deb + :cre, :reim, :spec, :inv);
    month_start = DATEADD(1 MONTH TO month_start);
  END
END^

SET TERM ; ^

COMMIT;
