/*
  Tallicor database: the budget dashboard.

  A line pairs an income category with an expense category by order number (investments
  and savings categories at order + 1000); 940 stands for "no category" on a side and the
  expense "Other" (951) is shown as 950. Periods are calendar months; month 13 is the
  fiscal year named by the calendar year in which it ends, and stands for its twelve
  months. Months are counted as year * 12 + month - 1 ("ym") for arithmetic.

  Actual amounts: the income side sums the transactions of type letters I and F of the
  category, the expense side those of type letter E; expenses are negative in the table and
  shown positive. INVEST_IN 1 includes the amounts of investment accounts.
*/

/* Work tables of BALANCE_SHEET_LINES, private to the transaction that reads it. */
CREATE GLOBAL TEMPORARY TABLE BS_ACTUALS (
  BASIDE CHAR(1) NOT NULL,
  BAYM INTEGER NOT NULL,
  BACAT1 INTEGER NOT NULL,
  BAAA DOUBLE PRECISION
) ON COMMIT DELETE ROWS;
CREATE INDEX IX_BS_ACTUALS ON BS_ACTUALS (BACAT1, BASIDE, BAYM);

CREATE GLOBAL TEMPORARY TABLE BS_LINES (
  BLORDER INTEGER,
  BLINC INTEGER,
  BLINCNAME VARCHAR(30),
  BLEXP INTEGER,
  BLEXPNAME VARCHAR(30)
) ON COMMIT DELETE ROWS;

COMMIT;

SET TERM ^ ;

/* First calendar month (ym) of fiscal year PFIFY. */
CREATE FUNCTION FISCAL_YEAR_START (PFIFY INTEGER)
RETURNS INTEGER
AS
  DECLARE VARIABLE yb INTEGER;
BEGIN
  yb = YEAR_BEGINS();
  RETURN IIF(yb = 1, PFIFY, PFIFY - 1) * 12 + yb - 1;
END^

/* First day of month ym. */
CREATE FUNCTION YM_DATE (PYM INTEGER)
RETURNS DATE
AS
BEGIN
  RETURN DATEADD((PYM - 24000) MONTH TO DATE '2000-01-01');
END^

/*
  The sum of a category's actual transactions of one side ('I' income and investments, 'E'
  expenses and savings; 'F' and 'V' are taken as their side) in a calendar month, or in the
  twelve months of fiscal year PFY when PPN is 13. Expenses are negative.
*/
CREATE PROCEDURE SP_TRANSACTIONS_BY_FY_PN_CAT1 (PTYPE CHAR(1), PFY INTEGER, PPN INTEGER, PCAT1 INTEGER,
  INVEST_IN SMALLINT)
RETURNS (TRAA DOUBLE PRECISION)
AS
  DECLARE VARIABLE first_ym INTEGER;
  DECLARE VARIABLE expense SMALLINT;
BEGIN
  expense = IIF(PTYPE IN ('E', 'V'), 1, 0);
  first_ym = IIF(PPN = 13, FISCAL_YEAR_START(PFY), PFY * 12 + PPN - 1);
  SELECT ROUND(SUM(v.TRAA + IIF(:INVEST_IN = 1, v.TRIAA, 0)), 2)
  FROM V_TRANSACTIONS_BY_FY_PN_CAT1 v
  WHERE v.TRCAT1 = :PCAT1
    AND ((:expense = 1 AND v.TRTYPE = 'E') OR (:expense = 0 AND v.TRTYPE IN ('I', 'F')))
    AND v.TRFY BETWEEN :first_ym / 12 AND (:first_ym + 11) / 12
    AND v.TRFY * 12 + v.TRPN - 1 BETWEEN :first_ym AND IIF(:PPN = 13, :first_ym + 11, :first_ym)
  INTO TRAA;
  TRAA = COALESCE(TRAA, 0);
  SUSPEND;
END^

/*
  The balance footers of one period (PPN 1..12 a calendar month; 13 the fiscal year PYEAR):
  the month-end balances of its period balance row (for 13, the last one within the fiscal
  year), the amounts still to come back from reimbursable and special-project spending, the
  sums of its savings (type 6), reimbursable (8) and special-project (7) transactions (shown
  positive when money went out) and its savings budgets. Nulls where nothing is recorded.
*/
CREATE PROCEDURE GETBALANCE (PYEAR INTEGER, PPN INTEGER)
RETURNS (BALAA DOUBLE PRECISION, REMAA DOUBLE PRECISION, PRJAA DOUBLE PRECISION,
  TRSAVEAA DOUBLE PRECISION, TRREIMAA DOUBLE PRECISION, TRSPECAA DOUBLE PRECISION, BSAA DOUBLE PRECISION)
AS
  DECLARE VARIABLE first_ym INTEGER;
  DECLARE VARIABLE last_ym INTEGER;
BEGIN
  first_ym = IIF(PPN = 13, FISCAL_YEAR_START(PYEAR), PYEAR * 12 + PPN - 1);
  last_ym = IIF(PPN = 13, first_ym + 11, first_ym);
  SELECT FIRST 1 TRBALANCE, TRBALREIM, TRBALSPEC FROM TRANSACTIONS
  WHERE TRST = 'P' AND TRDATE >= YM_DATE(:first_ym) AND TRDATE < YM_DATE(:last_ym + 1)
  ORDER BY TRDATE DESC
  INTO BALAA, REMAA, PRJAA;
  SELECT ROUND(-SUM(IIF(TRTYPEID = 6, a, 0)), 2), ROUND(-SUM(IIF(TRTYPEID = 8, a, 0)), 2),
         ROUND(-SUM(IIF(TRTYPEID = 7, a, 0)), 2)
  FROM (SELECT TRTYPEID, COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0) AS a FROM TRANSACTIONS
        WHERE TRST = '1' AND TRTYPEID IN (6, 7, 8)
          AND TRDATE >= YM_DATE(:first_ym) AND TRDATE < YM_DATE(:last_ym + 1))
  INTO TRSAVEAA, TRREIMAA, TRSPECAA;
  SELECT SUM(BSAA) FROM BUDGET
  WHERE BSTYPE = 'V' AND BSPN BETWEEN 1 AND 12 AND BSFY BETWEEN :first_ym / 12 AND :last_ym / 12
    AND BSFY * 12 + BSPN - 1 BETWEEN :first_ym AND :last_ym
  INTO BSAA;
  SUSPEND;
END^

/*
  The balance footers of the twelve months of fiscal year PFIFY (FIPN 1..12, calendar FY and PN)
  and of the year (13), as GETBALANCE gives them; each month's transactions are read once and
  the year's sums are added up from the months.
*/
CREATE PROCEDURE BALANCE_SHEET_PERIODS (PFIFY INTEGER)
RETURNS (FY INTEGER, PN INTEGER, FIPN INTEGER, BALAA DOUBLE PRECISION, REMAA DOUBLE PRECISION,
  PRJAA DOUBLE PRECISION, TRSAVEAA DOUBLE PRECISION, TRREIMAA DOUBLE PRECISION, TRSPECAA DOUBLE PRECISION,
  BSAA DOUBLE PRECISION)
AS
  DECLARE VARIABLE ym INTEGER;
  DECLARE VARIABLE save_sum DOUBLE PRECISION;
  DECLARE VARIABLE reim_sum DOUBLE PRECISION;
  DECLARE VARIABLE spec_sum DOUBLE PRECISION;
  DECLARE VARIABLE budget_sum DOUBLE PRECISION;
  DECLARE VARIABLE year_balance DOUBLE PRECISION;
  DECLARE VARIABLE year_reim DOUBLE PRECISION;
  DECLARE VARIABLE year_spec DOUBLE PRECISION;
  DECLARE VARIABLE from_date DATE;
  DECLARE VARIABLE to_date DATE;
BEGIN
  FIPN = 1;
  WHILE (FIPN <= 12) DO
  BEGIN
    ym = FISCAL_YEAR_START(PFIFY) + FIPN - 1;
    FY = ym / 12;
    PN = MOD(ym, 12) + 1;
    from_date = YM_DATE(ym);
    to_date = YM_DATE(ym + 1);
    BALAA = NULL;
    REMAA = NULL;
    PRJAA = NULL;
    SELECT FIRST 1 TRBALANCE, TRBALREIM, TRBALSPEC FROM TRANSACTIONS
    WHERE TRST = 'P' AND TRDATE >= :from_date AND TRDATE < :to_date
    ORDER BY TRDATE DESC
    INTO BALAA, REMAA, PRJAA;
    SELECT ROUND(-SUM(IIF(TRTYPEID = 6, a, 0)), 2), ROUND(-SUM(IIF(TRTYPEID = 8, a, 0)), 2),
           ROUND(-SUM(IIF(TRTYPEID = 7, a, 0)), 2)
    FROM (SELECT TRTYPEID, COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0) AS a FROM TRANSACTIONS
          WHERE TRST = '1' AND TRDATE >= :from_date AND TRDATE < :to_date AND TRTYPEID IN (6, 7, 8))
    INTO TRSAVEAA, TRREIMAA, TRSPECAA;
    SELECT SUM(BSAA) FROM BUDGET WHERE BSTYPE = 'V' AND BSFY = :FY AND BSPN = :PN INTO BSAA;
    IF (TRSAVEAA IS NOT NULL) THEN save_sum = COALESCE(save_sum, 0) + TRSAVEAA;
    IF (TRREIMAA IS NOT NULL) THEN reim_sum = COALESCE(reim_sum, 0) + TRREIMAA;
    IF (TRSPECAA IS NOT NULL) THEN spec_sum = COALESCE(spec_sum, 0) + TRSPECAA;
    IF (BSAA IS NOT NULL) THEN budget_sum = COALESCE(budget_sum, 0) + BSAA;
    IF (BALAA IS NOT NULL) THEN
    BEGIN
      year_balance = BALAA;
      year_reim = REMAA;
      year_spec = PRJAA;
    END
    SUSPEND;
    FIPN = FIPN + 1;
  END
  FY = PFIFY;
  PN = 13;
  BALAA = year_balance;
  REMAA = year_reim;
  PRJAA = year_spec;
  TRSAVEAA = ROUND(save_sum, 2);
  TRREIMAA = ROUND(reim_sum, 2);
  TRSPECAA = ROUND(spec_sum, 2);
  BSAA = budget_sum;
  SUSPEND;
END^

/* The number of dashboard lines with investments and savings included. */
CREATE PROCEDURE GETBALANCESHEETCATEGORIES
RETURNS (CAT_COUNT INTEGER)
AS
BEGIN
  SELECT COUNT(*) FROM
    (SELECT COALESCE(TIORDER, 0) + IIF(TICID = '5', 1000, 0) AS ORD FROM TITLES
     WHERE TITYPE = 'C1' AND TICID IN ('1', '5') AND TIDEL = 0) i
    FULL JOIN
    (SELECT COALESCE(TIORDER, 0) + IIF(TICID = '6', 1000, 0) AS ORD FROM TITLES
     WHERE TITYPE = 'C1' AND TICID IN ('2', '6') AND TIDEL = 0) e
    ON i.ORD = e.ORD
  INTO CAT_COUNT;
END^

/*
  The rows of the budget dashboard for fiscal year PFIFY: one per line for each of its
  twelve months (fiscal months 1..12) and for the year (13). PINVEST and PSAVINGS include
  the investments and savings lines. Budgets and actuals as they are stored; the
  three-month average EXP_PQ_AA is not rounded here.
*/
CREATE PROCEDURE BALANCE_SHEET_LINES (PFIFY INTEGER, PINVEST SMALLINT, PSAVINGS SMALLINT, INVEST_IN SMALLINT)
RETURNS (FY INTEGER, PN SMALLINT, FIFY INTEGER, FIPN INTEGER, TIORDER INTEGER,
  INC_CAT1 INTEGER, INC_TIDSC30 VARCHAR(34), INC_PY_AA DOUBLE PRECISION, INC_BUDGET_AA DOUBLE PRECISION,
  INC_BUDGET_TOTAL DOUBLE PRECISION, INC_ACTUAL_AA DOUBLE PRECISION, INC_VARIANCE_AA DOUBLE PRECISION,
  EXP_CAT1 INTEGER, EXP_TIDSC30 VARCHAR(34), EXP_PY_AA DOUBLE PRECISION, EXP_PP_AA DOUBLE PRECISION,
  EXP_PQ_AA DOUBLE PRECISION, EXP_BUDGET_AA DOUBLE PRECISION, EXP_BUDGET_TOTAL DOUBLE PRECISION,
  EXP_ACTUAL_AA DOUBLE PRECISION, EXP_VARIANCE_AA DOUBLE PRECISION)
AS
  DECLARE VARIABLE start_ym INTEGER;
  DECLARE VARIABLE ym INTEGER;
  DECLARE VARIABLE lo INTEGER;
  DECLARE VARIABLE hi INTEGER;
  DECLARE VARIABLE inc INTEGER;
  DECLARE VARIABLE exp_id INTEGER;
  DECLARE VARIABLE inc_name VARCHAR(30);
  DECLARE VARIABLE exp_name VARCHAR(30);
  DECLARE VARIABLE from_date DATE;
  DECLARE VARIABLE to_date DATE;
BEGIN
  start_ym = FISCAL_YEAR_START(PFIFY);
  /* the bounds as values: a function call in the condition would run for every row read */
  from_date = YM_DATE(start_ym - 12);
  to_date = YM_DATE(start_ym + 12);
  DELETE FROM BS_ACTUALS;
  DELETE FROM BS_LINES;

  /* one grouped pass over the months the year and its comparisons need */
  INSERT INTO BS_ACTUALS (BASIDE, BAYM, BACAT1, BAAA)
    SELECT SIDE, YM, CAT, ROUND(SUM(AA), 2) FROM (
      SELECT IIF(TRTYPE = 'E', 'E', 'I') AS SIDE, TRFY * 12 + TRPN - 1 AS YM, TRCAT1 AS CAT,
             COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0) + IIF(:INVEST_IN = 1, COALESCE(TRIACCAA, 0), 0) AS AA
      FROM TRANSACTIONS
      WHERE TRST = '1' AND TRDATE >= :from_date AND TRDATE < :to_date
        AND TRTYPE IN ('I', 'F', 'E') AND TRCAT1 IS NOT NULL)
    GROUP BY SIDE, YM, CAT;

  INSERT INTO BS_LINES (BLORDER, BLINC, BLINCNAME, BLEXP, BLEXPNAME)
    SELECT COALESCE(i.ORD, e.ORD), i.ID, i.NAME, e.ID, e.NAME FROM
      (SELECT COALESCE(TIORDER, 0) + IIF(TICID = '5', 1000, 0) AS ORD, TIID AS ID, TIDSC30 AS NAME FROM TITLES
       WHERE TITYPE = 'C1' AND TIDEL = 0 AND (TICID = '1' OR (TICID = '5' AND :PINVEST = 1))) i
      FULL JOIN
      (SELECT COALESCE(TIORDER, 0) + IIF(TICID = '6', 1000, 0) AS ORD, TIID AS ID, TIDSC30 AS NAME FROM TITLES
       WHERE TITYPE = 'C1' AND TIDEL = 0 AND (TICID = '2' OR (TICID = '6' AND :PSAVINGS = 1))) e
      ON i.ORD = e.ORD;

  FIFY = PFIFY;
  FIPN = 1;
  WHILE (FIPN <= 13) DO
  BEGIN
    IF (FIPN = 13) THEN
    BEGIN
      FY = PFIFY;
      PN = 13;
      lo = start_ym;
      hi = start_ym + 11;
    END
    ELSE
    BEGIN
      ym = start_ym + FIPN - 1;
      FY = ym / 12;
      PN = MOD(ym, 12) + 1;
      lo = ym;
      hi = ym;
    END
    SELECT SUM(IIF(BSTYPE = 'I', BSAA, 0)), SUM(IIF(BSTYPE = 'E', BSAA, 0)) FROM BUDGET
    WHERE BSTYPE IN ('I', 'E') AND BSPN BETWEEN 1 AND 12 AND BSFY BETWEEN :lo / 12 AND :hi / 12
      AND BSFY * 12 + BSPN - 1 BETWEEN :lo AND :hi
    INTO INC_BUDGET_TOTAL, EXP_BUDGET_TOTAL;

    IF (FIPN < 13) THEN
      /* a month: every figure of every line in one pass of joins */
      FOR SELECT l.BLORDER, l.BLINC, l.BLINCNAME, l.BLEXP, l.BLEXPNAME,
                 ip.BAAA, ic.BAAA, bi.BSAA, -ep.BAAA, -ec.BAAA, -e1.BAAA,
                 IIF(e1.BAAA IS NULL AND e2.BAAA IS NULL AND e3.BAAA IS NULL, NULL,
                     -(COALESCE(e1.BAAA, 0) + COALESCE(e2.BAAA, 0) + COALESCE(e3.BAAA, 0)) / 3),
                 be.BSAA
          FROM BS_LINES l
          LEFT JOIN BS_ACTUALS ic ON ic.BACAT1 = l.BLINC AND ic.BASIDE = 'I' AND ic.BAYM = :lo
          LEFT JOIN BS_ACTUALS ip ON ip.BACAT1 = l.BLINC AND ip.BASIDE = 'I' AND ip.BAYM = :lo - 12
          LEFT JOIN BS_ACTUALS ec ON ec.BACAT1 = l.BLEXP AND ec.BASIDE = 'E' AND ec.BAYM = :lo
          LEFT JOIN BS_ACTUALS ep ON ep.BACAT1 = l.BLEXP AND ep.BASIDE = 'E' AND ep.BAYM = :lo - 12
          LEFT JOIN BS_ACTUALS e1 ON e1.BACAT1 = l.BLEXP AND e1.BASIDE = 'E' AND e1.BAYM = :lo - 1
          LEFT JOIN BS_ACTUALS e2 ON e2.BACAT1 = l.BLEXP AND e2.BASIDE = 'E' AND e2.BAYM = :lo - 2
          LEFT JOIN BS_ACTUALS e3 ON e3.BACAT1 = l.BLEXP AND e3.BASIDE = 'E' AND e3.BAYM = :lo - 3
          LEFT JOIN BUDGET bi ON bi.BSTYPE = IIF(l.BLORDER < 1000, 'I', 'F') AND bi.BSFY = :FY AND bi.BSPN = :PN
            AND bi.BSCAT1 = l.BLINC
          LEFT JOIN BUDGET be ON be.BSTYPE = IIF(l.BLORDER < 1000, 'E', 'V') AND be.BSFY = :FY AND be.BSPN = :PN
            AND be.BSCAT1 = l.BLEXP
          ORDER BY l.BLORDER
          INTO TIORDER, inc, inc_name, exp_id, exp_name, INC_PY_AA, INC_ACTUAL_AA, INC_BUDGET_AA,
               EXP_PY_AA, EXP_ACTUAL_AA, EXP_PP_AA, EXP_PQ_AA, EXP_BUDGET_AA
      DO
      BEGIN
        INC_CAT1 = COALESCE(inc, 940);
        INC_TIDSC30 = IIF(inc IS NULL, '', '    ' || COALESCE(inc_name, ''));
        INC_VARIANCE_AA = NULLIF(COALESCE(INC_BUDGET_AA, 0) - COALESCE(INC_ACTUAL_AA, 0), 0);
        EXP_CAT1 = IIF(exp_id IS NULL, 940, IIF(exp_id = 951, 950, exp_id));
        EXP_TIDSC30 = IIF(exp_id IS NULL, '', '    ' || COALESCE(exp_name, ''));
        EXP_VARIANCE_AA = NULLIF(COALESCE(EXP_BUDGET_AA, 0) - COALESCE(EXP_ACTUAL_AA, 0), 0);
        SUSPEND;
      END
    ELSE
    /* the year: sums over its twelve months; no previous-month figures */
    FOR SELECT BLORDER, BLINC, BLINCNAME, BLEXP, BLEXPNAME FROM BS_LINES ORDER BY BLORDER
        INTO TIORDER, inc, inc_name, exp_id, exp_name
    DO
    BEGIN
      INC_CAT1 = COALESCE(inc, 940);
      INC_TIDSC30 = IIF(inc IS NULL, '', '    ' || COALESCE(inc_name, ''));
      INC_PY_AA = NULL;
      INC_ACTUAL_AA = NULL;
      INC_BUDGET_AA = NULL;
      IF (inc IS NOT NULL) THEN
      BEGIN
        SELECT SUM(BAAA) FROM BS_ACTUALS WHERE BACAT1 = :inc AND BASIDE = 'I' AND BAYM BETWEEN :lo - 12 AND :hi - 12
        INTO INC_PY_AA;
        SELECT SUM(BAAA) FROM BS_ACTUALS WHERE BACAT1 = :inc AND BASIDE = 'I' AND BAYM BETWEEN :lo AND :hi
        INTO INC_ACTUAL_AA;
        SELECT SUM(BSAA) FROM BUDGET
        WHERE BSTYPE = IIF(:TIORDER < 1000, 'I', 'F') AND BSCAT1 = :inc AND BSPN BETWEEN 1 AND 12
          AND BSFY BETWEEN :lo / 12 AND :hi / 12 AND BSFY * 12 + BSPN - 1 BETWEEN :lo AND :hi
        INTO INC_BUDGET_AA;
      END
      INC_VARIANCE_AA = NULLIF(COALESCE(INC_BUDGET_AA, 0) - COALESCE(INC_ACTUAL_AA, 0), 0);

      EXP_CAT1 = IIF(exp_id IS NULL, 940, IIF(exp_id = 951, 950, exp_id));
      EXP_TIDSC30 = IIF(exp_id IS NULL, '', '    ' || COALESCE(exp_name, ''));
      EXP_PY_AA = NULL;
      EXP_PP_AA = NULL;
      EXP_PQ_AA = NULL;
      EXP_ACTUAL_AA = NULL;
      EXP_BUDGET_AA = NULL;
      IF (exp_id IS NOT NULL) THEN
      BEGIN
        SELECT -SUM(BAAA) FROM BS_ACTUALS WHERE BACAT1 = :exp_id AND BASIDE = 'E' AND BAYM BETWEEN :lo - 12 AND :hi - 12
        INTO EXP_PY_AA;
        SELECT -SUM(BAAA) FROM BS_ACTUALS WHERE BACAT1 = :exp_id AND BASIDE = 'E' AND BAYM BETWEEN :lo AND :hi
        INTO EXP_ACTUAL_AA;
        SELECT SUM(BSAA) FROM BUDGET
        WHERE BSTYPE = IIF(:TIORDER < 1000, 'E', 'V') AND BSCAT1 = :exp_id AND BSPN BETWEEN 1 AND 12
          AND BSFY BETWEEN :lo / 12 AND :hi / 12 AND BSFY * 12 + BSPN - 1 BETWEEN :lo AND :hi
        INTO EXP_BUDGET_AA;
      END
      EXP_VARIANCE_AA = NULLIF(COALESCE(EXP_BUDGET_AA, 0) - COALESCE(EXP_ACTUAL_AA, 0), 0);
      SUSPEND;
    END
    FIPN = FIPN + 1;
  END
END^

SET TERM ; ^

COMMIT;
