/*
  Tallicor database: net worth and the savings dashboards.

  Net worth. Balances at the end of a calendar month. An account's balance at a date is its
  opening balance (counted from its opening date; without a date from the start) plus the
  net amount (DEBAA - CREAA) of its slot over the rows dated up to then, kept to cents; a
  credit card's opening balance is the amount owed, so a card comes back as minus what is
  owed, as every liability does. Amounts of accounts in another currency are converted to
  the default currency with the display rates.

  Hand-entered lines are TITLES items of type '15' (an asset that carries a loan: its
  value), '17' (other assets) and '27' (other liabilities). Their values live in
  NETWORTH_VALUES, one per line and month; a line's value at a month's end is the latest
  value entered for that month or an earlier one (a house keeps its value until it is
  valued anew). A liability's value is stored negative whatever sign was typed. The loan
  side of a '15' item (kind '25') is the remaining balance of its main repayment schedule.

  Savings dashboards. Both fill the work table DASHBYMONTH: one row per budget category of
  classes '1' income, '2' expenses, '5' investments and '6' savings with its amount in each
  of twelve columns (fiscal months, or fiscal years) and the total in DMP13, the hidden
  income total (DMID 1000) and the summary rows of class '9'. Expenses and savings are shown
  positive. Each dashboard reads the table straight after filling it and keeps its rows in
  memory, so the two never read each other's rows.
*/

CREATE TABLE NETWORTH_VALUES (
  NVTYPE CHAR(2) NOT NULL,
  NVID INTEGER NOT NULL,
  NVFY INTEGER NOT NULL,
  NVPN INTEGER NOT NULL,
  NVAA DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_NETWORTH_VALUES PRIMARY KEY (NVTYPE, NVID, NVFY, NVPN),
  CONSTRAINT CK_NETWORTH_VALUES_PN CHECK (NVPN BETWEEN 1 AND 12)
);

/* Category amounts of a savings dashboard before they are pivoted into DASHBYMONTH. */
CREATE GLOBAL TEMPORARY TABLE DASH_CELLS (
  DCCAT INTEGER NOT NULL,
  DCSIDE CHAR(1) NOT NULL,
  DCCOL INTEGER NOT NULL,
  DCAA DOUBLE PRECISION
) ON COMMIT DELETE ROWS;
/* the pivot reads the cells of each category: without an index every category would scan them all */
CREATE INDEX IX_DASH_CELLS_CAT ON DASH_CELLS (DCCAT);

/* The class totals of each column of DASH_CELLS (13 the whole): income, expenses, investments, savings. */
CREATE GLOBAL TEMPORARY TABLE DASH_TOTALS (
  DTCOL INTEGER NOT NULL,
  DTI DOUBLE PRECISION,
  DTE DOUBLE PRECISION,
  DTF DOUBLE PRECISION,
  DTV DOUBLE PRECISION
) ON COMMIT DELETE ROWS;

COMMIT;

SET TERM ^ ;

/*
  Half to even to a multiple of PSTEP cents (1 cents, 100 whole units, 500 fives, 1000 tens),
  worked out on whole cents so that no binary fraction decides a tie.
*/
CREATE FUNCTION ROUND_TO_STEP (PVALUE DOUBLE PRECISION, PSTEP INTEGER)
RETURNS DOUBLE PRECISION
AS
  DECLARE VARIABLE c BIGINT;
  DECLARE VARIABLE q BIGINT;
  DECLARE VARIABLE r BIGINT;
BEGIN
  IF (PVALUE IS NULL) THEN RETURN NULL;
  c = CAST(ROUND(PVALUE * 100, 0) AS BIGINT);
  IF (PSTEP IS NULL OR PSTEP <= 1) THEN RETURN c / 100e0;
  q = c / PSTEP;
  r = c - q * PSTEP;
  IF (2 * ABS(r) > PSTEP OR (2 * ABS(r) = PSTEP AND MOD(q, 2) <> 0)) THEN
    q = q + SIGN(r);
  RETURN q * PSTEP / 100e0;
END^

/* An amount by the amount rounding codes: 1 whole units, 2 fives, 3 tens, otherwise cents. */
CREATE FUNCTION ROUND_AMOUNT (PVALUE DOUBLE PRECISION, PCODE INTEGER)
RETURNS DOUBLE PRECISION
AS
BEGIN
  RETURN ROUND_TO_STEP(PVALUE, DECODE(PCODE, 1, 100, 2, 500, 3, 1000, 1));
END^

/* A ratio by the ratio rounding codes: 1 fives, 2 tens, otherwise whole numbers. */
CREATE FUNCTION ROUND_RATIO (PVALUE DOUBLE PRECISION, PCODE INTEGER)
RETURNS DOUBLE PRECISION
AS
BEGIN
  RETURN ROUND_TO_STEP(PVALUE, DECODE(PCODE, 1, 500, 2, 1000, 100));
END^

/*
  Units of the default currency for one unit of PCURR, by the display rates (either
  direction). An account without a currency, or in the default one, counts 1. A currency
  without a rate is refused: its amounts are never added in as they are.
*/
CREATE FUNCTION DISPLAY_RATE (PCURR CHAR(3))
RETURNS DOUBLE PRECISION
AS
  DECLARE VARIABLE def CHAR(3);
  DECLARE VARIABLE rate DOUBLE PRECISION;
BEGIN
  SELECT TRIM(PADATA) FROM PARAMS WHERE PANAME = 'DefaultCurrency' INTO def;
  IF (PCURR IS NULL OR TRIM(PCURR) = '' OR def IS NULL OR TRIM(def) = '' OR PCURR = def) THEN RETURN 1;
  SELECT RDRATE FROM RATES_DISPLAY WHERE RDFROM = :PCURR AND RDTO = :def INTO rate;
  IF (rate IS NULL OR rate = 0) THEN
  BEGIN
    SELECT 1e0 / NULLIF(RDRATE, 0) FROM RATES_DISPLAY WHERE RDFROM = :def AND RDTO = :PCURR INTO rate;
  END
  IF (rate IS NULL) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'There is no display rate from ' || PCURR || ' to ' || def
      || '. Enter it in the currencies list to see this account in the totals.';
  RETURN rate;
END^

/*
  Balance of the account in slot PSLOT of kind PKIND ('1', '2', '3') at the end of PDATE,
  in the default currency, kept to cents. PSCHEDULED 1 counts the forecast rows as well.
*/
CREATE PROCEDURE NETWORTH_ACCOUNT_BALANCE (PKIND CHAR(1), PSLOT INTEGER, PDATE DATE, PSCHEDULED SMALLINT)
RETURNS (ACBAL DOUBLE PRECISION)
AS
  DECLARE VARIABLE opening DOUBLE PRECISION;
  DECLARE VARIABLE opening_date DATE;
  DECLARE VARIABLE curr CHAR(3);
  DECLARE VARIABLE found SMALLINT = 0;
  DECLARE VARIABLE net DOUBLE PRECISION;
BEGIN
  ACBAL = 0;
  FOR SELECT FIRST 1 COALESCE(ACBALANCE, 0), ACBALANCEDATE, ACCURR FROM ACCOUNTS
      WHERE ACTYPE = :PKIND AND ACORDERINGRID = :PSLOT
      INTO opening, opening_date, curr
  DO found = 1;
  IF (found = 0 OR PDATE IS NULL) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  /* the column names come from the kind letter and the slot only; the date is bound */
  EXECUTE STATEMENT ('SELECT COALESCE(SUM(' || ACCOUNT_COLUMN(PKIND, PSLOT, 'DEB') || '), 0) - COALESCE(SUM('
      || ACCOUNT_COLUMN(PKIND, PSLOT, 'CRE') || '), 0) FROM TRANSACTIONS '
      || 'WHERE (TRST = ''1'' OR (TRST = ''0'' AND :scheduled = 1)) AND TRDATE <= :upto')
    (scheduled := COALESCE(PSCHEDULED, 0), upto := PDATE)
    INTO net;
  IF (opening_date IS NOT NULL AND opening_date > PDATE) THEN opening = 0;
  IF (PKIND = '2') THEN opening = -opening;
  ACBAL = ROUND((opening + COALESCE(net, 0)) * DISPLAY_RATE(curr), 2) + 0e0;
  SUSPEND;
END^

/*
  Value of a hand-entered line at the end of PDATE: the latest value entered for that month
  or an earlier one; 0 before the first.
*/
CREATE PROCEDURE NETWORTH_MANUAL_VALUE (PTYPE CHAR(2), PID INTEGER, PFY INTEGER, PPN INTEGER)
RETURNS (ACBAL DOUBLE PRECISION)
AS
BEGIN
  ACBAL = NULL;
  SELECT FIRST 1 NVAA FROM NETWORTH_VALUES
  WHERE NVTYPE = :PTYPE AND NVID = :PID AND (NVFY < :PFY OR (NVFY = :PFY AND NVPN <= :PPN))
  ORDER BY NVFY DESC, NVPN DESC
  INTO ACBAL;
  ACBAL = COALESCE(ACBAL, 0);
  SUSPEND;
END^

/*
  Remaining balance of loan PID at the end of PDATE, negative: the balance after the last
  payment of its main schedule (scenario 1) dated up to then; before the first payment, the
  starting balance of its first active term when that term has started; 0 before the loan
  starts and after it is paid off.
*/
CREATE PROCEDURE NETWORTH_LOAN_BALANCE (PID INTEGER, PDATE DATE)
RETURNS (ACBAL DOUBLE PRECISION)
AS
  DECLARE VARIABLE bal NUMERIC(18, 4);
BEGIN
  bal = NULL;
  SELECT FIRST 1 MPBALANCE FROM MORTGAGE_PAYMENTS
  WHERE MPID = :PID AND MPSC = 1 AND MPPN > 0 AND MPDATE <= :PDATE
  ORDER BY MPDATE DESC, MPPN DESC
  INTO bal;
  IF (bal IS NULL) THEN
    SELECT FIRST 1 MTBALANCE FROM MORTGAGE_TERMS
    WHERE MTID = :PID AND MTLNTYPE = 1 AND COALESCE(MTACTIVE, 1) = 1 AND MTDATE <= :PDATE
    ORDER BY MTDATE, MTLNID
    INTO bal;
  ACBAL = -ROUND(COALESCE(bal, 0), 2) + 0e0;
  SUSPEND;
END^

/*
  Net-worth balance of one line at the end of month PN of year FY, rounded by ROUNDING:
  PTYPE '1' or '2' with PID the account's slot; '15', '17', '27' with PID the item's number
  (the value entered); '25' with PID the loan's number (what is still owed). SCHEDULED 1
  counts forecast rows in account balances.
*/
CREATE PROCEDURE SP_NETWORTH_BY_FY_PN (PTYPE VARCHAR(2), PID INTEGER, FY INTEGER, PN INTEGER, SCHEDULED SMALLINT,
  ROUNDING INTEGER)
RETURNS (ACBAL DOUBLE PRECISION)
AS
  DECLARE VARIABLE month_end DATE;
BEGIN
  ACBAL = 0;
  IF (FY IS NULL OR PN IS NULL OR PN < 1 OR PN > 12 OR PID IS NULL) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  month_end = MONTH_END(YM_DATE(FY * 12 + PN - 1));
  IF (PTYPE IN ('1', '2')) THEN
    SELECT ACBAL FROM NETWORTH_ACCOUNT_BALANCE(:PTYPE, :PID, :month_end, :SCHEDULED) INTO ACBAL;
  ELSE IF (PTYPE IN ('15', '17', '27')) THEN
    SELECT ACBAL FROM NETWORTH_MANUAL_VALUE(:PTYPE, :PID, :FY, :PN) INTO ACBAL;
  ELSE IF (PTYPE = '25') THEN
    SELECT ACBAL FROM NETWORTH_LOAN_BALANCE(:PID, :month_end) INTO ACBAL;
  ACBAL = ROUND_AMOUNT(COALESCE(ACBAL, 0), ROUNDING) + 0e0;
  SUSPEND;
END^

/* The same for the investment account in slot PID (PTYPE '3'). */
CREATE PROCEDURE SP_NETWORTH_BY_FY_PN_INVEST (PTYPE VARCHAR(2), PID INTEGER, FY INTEGER, PN INTEGER,
  SCHEDULED SMALLINT, ROUNDING INTEGER)
RETURNS (ACBAL DOUBLE PRECISION)
AS
BEGIN
  ACBAL = 0;
  IF (FY IS NOT NULL AND PN BETWEEN 1 AND 12 AND PID IS NOT NULL) THEN
    SELECT ACBAL FROM NETWORTH_ACCOUNT_BALANCE('3', :PID, MONTH_END(YM_DATE(:FY * 12 + :PN - 1)), :SCHEDULED)
    INTO ACBAL;
  ACBAL = ROUND_AMOUNT(COALESCE(ACBAL, 0), ROUNDING) + 0e0;
  SUSPEND;
END^

/*
  With FY given: stores AA as the value of line TIID of kind TITYPE at the end of month PN of
  year FY (an empty AA removes the value entered there); a liability is stored negative.
  With FY empty: renames the line to TIDSC60 (its short name follows, cut to 30). Only
  hand-entered lines ('15', '17', '27') are changed here.
*/
CREATE PROCEDURE UPDATE_NETWORTH (TIID INTEGER, TITYPE VARCHAR(2), TIDSC60 VARCHAR(60), FY INTEGER, PN INTEGER,
  AA DOUBLE PRECISION)
AS
BEGIN
  IF (TITYPE NOT IN ('15', '17', '27') OR TIID IS NULL) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'This line cannot be changed on this screen.';
  IF (NOT EXISTS (SELECT 1 FROM TITLES t WHERE t.TITYPE = :TITYPE AND t.TIID = :TIID)) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'The line no longer exists.';
  IF (FY IS NULL) THEN
  BEGIN
    UPDATE TITLES t SET t.TIDSC60 = :TIDSC60, t.TIDSC30 = LEFT(:TIDSC60, 30)
    WHERE t.TITYPE = :TITYPE AND t.TIID = :TIID;
    EXIT;
  END
  IF (PN IS NULL OR PN < 1 OR PN > 12) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'No month ' || COALESCE(PN, 'null') || ' in a year.';
  IF (AA IS NULL) THEN
    DELETE FROM NETWORTH_VALUES WHERE NVTYPE = :TITYPE AND NVID = :TIID AND NVFY = :FY AND NVPN = :PN;
  ELSE
    UPDATE OR INSERT INTO NETWORTH_VALUES (NVTYPE, NVID, NVFY, NVPN, NVAA)
    VALUES (:TITYPE, :TIID, :FY, :PN, IIF(:TITYPE = '27', -ABS(:AA), :AA) + 0e0)
    MATCHING (NVTYPE, NVID, NVFY, NVPN);
END^

/* A hand-entered line that goes takes its values with it: a later line never inherits them. */
CREATE TRIGGER TITLES_AD_NETWORTH FOR TITLES
ACTIVE AFTER DELETE POSITION 10
AS
BEGIN
  IF (OLD.TITYPE IN ('15', '17', '27')) THEN
    DELETE FROM NETWORTH_VALUES WHERE NVTYPE = OLD.TITYPE AND NVID = OLD.TIID;
END^

/* A new hand-entered line starts without values, whatever a former line of its number left. */
CREATE TRIGGER TITLES_AI_NETWORTH FOR TITLES
ACTIVE AFTER INSERT POSITION 10
AS
BEGIN
  IF (NEW.TITYPE IN ('15', '17', '27')) THEN
    DELETE FROM NETWORTH_VALUES WHERE NVTYPE = NEW.TITYPE AND NVID = NEW.TIID;
END^

/*
  One summary row of DASHBYMONTH from DASH_TOTALS, a value per column and the whole in DMP13:
    1000 (hidden) income                                   60 (hidden) income and investments
    10 Net Savings = income - expenses                     20 its share of income, %
    30 Net Savings with Investments = 10 + investments     40 its share of income, %
    50 Cash Savings = 30 - savings transactions            70 its share of income, %
  Amounts are rounded by PROUNDING, ratios by PRATIO; a ratio without income is 0.
*/
CREATE PROCEDURE DASH_SUMMARY_ROW (PID INTEGER, PLABEL VARCHAR(60), PCID CHAR(1), PROUNDING INTEGER, PRATIO INTEGER)
AS
BEGIN
  INSERT INTO DASHBYMONTH (DMID, DMDSC60, DMCID, DMORDER, DMP01, DMP02, DMP03, DMP04, DMP05, DMP06, DMP07, DMP08,
    DMP09, DMP10, DMP11, DMP12, DMP13)
    SELECT :PID, :PLABEL, :PCID, :PID,
      MAX(IIF(COL = 1, V, NULL)), MAX(IIF(COL = 2, V, NULL)), MAX(IIF(COL = 3, V, NULL)), MAX(IIF(COL = 4, V, NULL)),
      MAX(IIF(COL = 5, V, NULL)), MAX(IIF(COL = 6, V, NULL)), MAX(IIF(COL = 7, V, NULL)), MAX(IIF(COL = 8, V, NULL)),
      MAX(IIF(COL = 9, V, NULL)), MAX(IIF(COL = 10, V, NULL)), MAX(IIF(COL = 11, V, NULL)), MAX(IIF(COL = 12, V, NULL)),
      MAX(IIF(COL = 13, V, NULL))
    FROM (SELECT DTCOL AS COL, DECODE(:PID,
        1000, ROUND_AMOUNT(DTI, :PROUNDING),
        60, ROUND_AMOUNT(DTI + DTF, :PROUNDING),
        10, ROUND_AMOUNT(DTI - DTE, :PROUNDING),
        20, COALESCE(ROUND_RATIO((DTI - DTE) / NULLIF(DTI, 0) * 100, :PRATIO), 0),
        30, ROUND_AMOUNT(DTI - DTE + DTF, :PROUNDING),
        40, COALESCE(ROUND_RATIO((DTI - DTE + DTF) / NULLIF(DTI, 0) * 100, :PRATIO), 0),
        50, ROUND_AMOUNT(DTI - DTE + DTF - DTV, :PROUNDING),
        70, COALESCE(ROUND_RATIO((DTI - DTE + DTF - DTV) / NULLIF(DTI, 0) * 100, :PRATIO), 0)) AS V
      FROM DASH_TOTALS);
END^

/*
  Pivots DASH_CELLS (column 1..12) into DASHBYMONTH: the category rows with their totals, the
  hidden income total (1000) and the summary rows of DASH_SUMMARY_ROW. The totals of ratio
  rows are the ratios of the totals.
*/
CREATE PROCEDURE DASH_FILL (PROUNDING INTEGER, PRATIO INTEGER)
AS
BEGIN
  DELETE FROM DASHBYMONTH;
  DELETE FROM DASH_TOTALS;
  INSERT INTO DASHBYMONTH (DMID, DMDSC60, DMCID, DMORDER, DMP01, DMP02, DMP03, DMP04, DMP05, DMP06, DMP07, DMP08,
    DMP09, DMP10, DMP11, DMP12, DMP13)
    SELECT t.TIID, t.TIDSC30, t.TICID, t.TIORDER,
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 1, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 2, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 3, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 4, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 5, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 6, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 7, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 8, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 9, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 10, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 11, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(IIF(d.DCCOL = 12, d.DCAA, NULL)), :PROUNDING),
      ROUND_AMOUNT(SUM(d.DCAA), :PROUNDING)
    FROM TITLES t
    LEFT JOIN DASH_CELLS d ON d.DCCAT = t.TIID AND d.DCSIDE = IIF(t.TICID IN ('2', '6'), 'E', 'I')
    WHERE t.TITYPE = 'C1' AND t.TIDEL = 0 AND t.TICID IN ('1', '2', '5', '6')
    GROUP BY t.TIID, t.TIDSC30, t.TICID, t.TIORDER;

  /* the class totals of each column that has cells (the cells hold expenses and savings positive), a zero
     row for each column without any, then the whole */
  INSERT INTO DASH_TOTALS (DTCOL, DTI, DTE, DTF, DTV)
    SELECT d.DCCOL, COALESCE(SUM(IIF(d.DCSIDE = 'I' AND t.TICID = '1', d.DCAA, 0)), 0),
      COALESCE(SUM(IIF(d.DCSIDE = 'E' AND t.TICID = '2', d.DCAA, 0)), 0),
      COALESCE(SUM(IIF(d.DCSIDE = 'I' AND t.TICID = '5', d.DCAA, 0)), 0),
      COALESCE(SUM(IIF(d.DCSIDE = 'E' AND t.TICID = '6', d.DCAA, 0)), 0)
    FROM DASH_CELLS d
    JOIN TITLES t ON t.TITYPE = 'C1' AND t.TIID = d.DCCAT AND t.TIDEL = 0
    GROUP BY d.DCCOL;
  INSERT INTO DASH_TOTALS (DTCOL, DTI, DTE, DTF, DTV)
    SELECT c.COL, 0, 0, 0, 0
    FROM (SELECT 1 AS COL FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE
          UNION ALL SELECT 4 FROM RDB$DATABASE UNION ALL SELECT 5 FROM RDB$DATABASE UNION ALL SELECT 6 FROM RDB$DATABASE
          UNION ALL SELECT 7 FROM RDB$DATABASE UNION ALL SELECT 8 FROM RDB$DATABASE UNION ALL SELECT 9 FROM RDB$DATABASE
          UNION ALL SELECT 10 FROM RDB$DATABASE UNION ALL SELECT 11 FROM RDB$DATABASE
          UNION ALL SELECT 12 FROM RDB$DATABASE) c
    WHERE NOT EXISTS (SELECT 1 FROM DASH_TOTALS x WHERE x.DTCOL = c.COL);
  INSERT INTO DASH_TOTALS (DTCOL, DTI, DTE, DTF, DTV)
    SELECT 13, COALESCE(SUM(DTI), 0), COALESCE(SUM(DTE), 0), COALESCE(SUM(DTF), 0), COALESCE(SUM(DTV), 0)
    FROM DASH_TOTALS;

  EXECUTE PROCEDURE DASH_SUMMARY_ROW(1000, 'Total Income', '1', :PROUNDING, :PRATIO);
  EXECUTE PROCEDURE DASH_SUMMARY_ROW(10, 'Net Savings', '9', :PROUNDING, :PRATIO);
  EXECUTE PROCEDURE DASH_SUMMARY_ROW(20, 'Net Savings to Income', '9', :PROUNDING, :PRATIO);
  EXECUTE PROCEDURE DASH_SUMMARY_ROW(30, 'Net Savings with Investments', '9', :PROUNDING, :PRATIO);
  EXECUTE PROCEDURE DASH_SUMMARY_ROW(40, 'Net Savings with Investments to Income', '9', :PROUNDING, :PRATIO);
  EXECUTE PROCEDURE DASH_SUMMARY_ROW(50, 'Cash Savings', '9', :PROUNDING, :PRATIO);
  EXECUTE PROCEDURE DASH_SUMMARY_ROW(60, 'Income and Investments', '9', :PROUNDING, :PRATIO);
  EXECUTE PROCEDURE DASH_SUMMARY_ROW(70, 'Cash Savings to Income', '9', :PROUNDING, :PRATIO);
END^

/*
  Adds to DASH_CELLS, as column PCOL, the category sums of the actual rows dated from PFROM
  up to PTHRU (both included): income and investments ('I' side) as they are, expenses and
  savings ('E' side) made positive. INVEST_IN 1 counts the investment accounts' amounts.
*/
CREATE PROCEDURE DASH_ADD_RANGE (PCOL INTEGER, PFROM DATE, PTHRU DATE, INVEST_IN SMALLINT)
AS
BEGIN
  IF (PFROM > PTHRU) THEN EXIT;
  INSERT INTO DASH_CELLS (DCCAT, DCSIDE, DCCOL, DCAA)
    SELECT CAT, SIDE, :PCOL, SUM(IIF(SIDE = 'E', -AA, AA)) FROM (
      SELECT TRCAT1 AS CAT, IIF(TRTYPE = 'E', 'E', 'I') AS SIDE,
             COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0) + IIF(:INVEST_IN = 1, COALESCE(TRIACCAA, 0), 0) AS AA
      FROM TRANSACTIONS
      WHERE TRST = '1' AND TRDATE >= :PFROM AND TRDATE <= :PTHRU
        AND TRTYPE IN ('I', 'F', 'E') AND TRCAT1 IS NOT NULL)
    GROUP BY CAT, SIDE;
END^

/* Savings by month: the twelve fiscal months of fiscal year FY. */
CREATE PROCEDURE POPULATE_DASHBYMONTH (FY INTEGER, ROUNDING INTEGER, ROUNDING_RATIO INTEGER, INVEST_IN SMALLINT)
AS
  DECLARE VARIABLE start_ym INTEGER;
  DECLARE VARIABLE from_date DATE;
  DECLARE VARIABLE to_date DATE;
BEGIN
  DELETE FROM DASH_CELLS;
  start_ym = FISCAL_YEAR_START(FY);
  from_date = YM_DATE(start_ym);
  to_date = YM_DATE(start_ym + 12);
  /* one grouped pass over the year */
  INSERT INTO DASH_CELLS (DCCAT, DCSIDE, DCCOL, DCAA)
    SELECT CAT, SIDE, COL, SUM(IIF(SIDE = 'E', -AA, AA)) FROM (
      SELECT TRCAT1 AS CAT, IIF(TRTYPE = 'E', 'E', 'I') AS SIDE, TRFY * 12 + TRPN - :start_ym AS COL,
             COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0) + IIF(:INVEST_IN = 1, COALESCE(TRIACCAA, 0), 0) AS AA
      FROM TRANSACTIONS
      WHERE TRST = '1' AND TRDATE >= :from_date AND TRDATE < :to_date
        AND TRTYPE IN ('I', 'F', 'E') AND TRCAT1 IS NOT NULL)
    GROUP BY CAT, SIDE, COL;
  EXECUTE PROCEDURE DASH_FILL(:ROUNDING, :ROUNDING_RATIO);
END^

/*
  The day of fiscal year PFIFY that stands where PTODAY stands in its own fiscal year: the
  same month and day in the calendar year that month has in PFIFY; 29 February becomes the
  28th in a year without it.
*/
CREATE FUNCTION FISCAL_SAME_DAY (PFIFY INTEGER, PTODAY DATE)
RETURNS DATE
AS
  DECLARE VARIABLE yb INTEGER;
  DECLARE VARIABLE m INTEGER;
  DECLARE VARIABLE y INTEGER;
  DECLARE VARIABLE first_day DATE;
  DECLARE VARIABLE d INTEGER;
BEGIN
  yb = YEAR_BEGINS();
  m = EXTRACT(MONTH FROM PTODAY);
  y = IIF(yb <> 1 AND m >= yb, PFIFY - 1, PFIFY);
  first_day = YM_DATE(y * 12 + m - 1);
  d = MINVALUE(EXTRACT(DAY FROM PTODAY), EXTRACT(DAY FROM MONTH_END(first_day)));
  RETURN DATEADD((d - 1) DAY TO first_day);
END^

/*
  Savings by year as of PTODAY: twelve fiscal years from FY; PN 13 whole years, 14 each year
  only up to the day that stands where PTODAY stands in its own year.
*/
CREATE PROCEDURE POPULATE_DASHBYYEAR_ON (FY INTEGER, ROUNDING INTEGER, ROUNDING_RATIO INTEGER, INVEST_IN SMALLINT,
  PN INTEGER, PTODAY DATE)
AS
  DECLARE VARIABLE k INTEGER;
  DECLARE VARIABLE from_date DATE;
  DECLARE VARIABLE thru DATE;
BEGIN
  DELETE FROM DASH_CELLS;
  k = 0;
  WHILE (k < 12) DO
  BEGIN
    from_date = YM_DATE(FISCAL_YEAR_START(FY + k));
    thru = DATEADD(-1 DAY TO YM_DATE(FISCAL_YEAR_START(FY + k) + 12));
    IF (PN = 14) THEN thru = MINVALUE(thru, FISCAL_SAME_DAY(FY + k, PTODAY));
    EXECUTE PROCEDURE DASH_ADD_RANGE(:k + 1, :from_date, :thru, :INVEST_IN);
    k = k + 1;
  END
  EXECUTE PROCEDURE DASH_FILL(:ROUNDING, :ROUNDING_RATIO);
END^

/* Savings by year as of today. */
CREATE PROCEDURE POPULATE_DASHBYYEAR (FY INTEGER, ROUNDING INTEGER, ROUNDING_RATIO INTEGER, INVEST_IN SMALLINT,
  PN INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE POPULATE_DASHBYYEAR_ON(:FY, :ROUNDING, :ROUNDING_RATIO, :INVEST_IN, :PN, CURRENT_DATE);
END^

SET TERM ; ^

COMMIT;
