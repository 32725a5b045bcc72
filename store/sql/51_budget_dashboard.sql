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

/*
  Work tables of BALANCE_SHEET_LINES, private to the transaction that reads it. BS_WIDE holds one
  row per side and category: A0..A23 the actual amounts of the 24 months from the first month of
  the year before (A12 is the fiscal year's first month), AY and APY the fiscal year's and the
  year before's sums of the rounded months, B1..B12 the budgets of the fiscal months and BY their
  sum. A line then reads two rows, whatever the month.
*/
CREATE GLOBAL TEMPORARY TABLE BS_WIDE (
  BWSIDE CHAR(1) NOT NULL,
  BWCAT1 INTEGER NOT NULL,
  A0 DOUBLE PRECISION,
  A1 DOUBLE PRECISION,
  A2 DOUBLE PRECISION,
  A3 DOUBLE PRECISION,
  A4 DOUBLE PRECISION,
  A5 DOUBLE PRECISION,
  A6 DOUBLE PRECISION,
  A7 DOUBLE PRECISION,
  A8 DOUBLE PRECISION,
  A9 DOUBLE PRECISION,
  A10 DOUBLE PRECISION,
  A11 DOUBLE PRECISION,
  A12 DOUBLE PRECISION,
  A13 DOUBLE PRECISION,
  A14 DOUBLE PRECISION,
  A15 DOUBLE PRECISION,
  A16 DOUBLE PRECISION,
  A17 DOUBLE PRECISION,
  A18 DOUBLE PRECISION,
  A19 DOUBLE PRECISION,
  A20 DOUBLE PRECISION,
  A21 DOUBLE PRECISION,
  A22 DOUBLE PRECISION,
  A23 DOUBLE PRECISION,
  AY DOUBLE PRECISION,
  APY DOUBLE PRECISION,
  B1 DOUBLE PRECISION,
  B2 DOUBLE PRECISION,
  B3 DOUBLE PRECISION,
  B4 DOUBLE PRECISION,
  B5 DOUBLE PRECISION,
  B6 DOUBLE PRECISION,
  B7 DOUBLE PRECISION,
  B8 DOUBLE PRECISION,
  B9 DOUBLE PRECISION,
  B10 DOUBLE PRECISION,
  B11 DOUBLE PRECISION,
  B12 DOUBLE PRECISION,
  BY_ DOUBLE PRECISION
) ON COMMIT DELETE ROWS;
CREATE INDEX IX_BS_WIDE ON BS_WIDE (BWCAT1, BWSIDE);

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
  DECLARE VARIABLE from_ym INTEGER;
  DECLARE VARIABLE back1 DOUBLE PRECISION;
  DECLARE VARIABLE back2 DOUBLE PRECISION;
  DECLARE VARIABLE back3 DOUBLE PRECISION;
BEGIN
  start_ym = FISCAL_YEAR_START(PFIFY);
  from_ym = start_ym - 12;
  /* the bounds as values: a function call in the condition would run for every row read */
  from_date = YM_DATE(start_ym - 12);
  to_date = YM_DATE(start_ym + 12);
  DELETE FROM BS_WIDE;
  DELETE FROM BS_LINES;

  /* One grouped pass over the months the year and its comparisons need (the stored columns are
     grouped as they are; sides and months are worked out on the few groups, not on every row),
     with the year's budgets beside it, turned into one row per side and category. */
  INSERT INTO BS_WIDE (BWSIDE, BWCAT1, A0, A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11,
    A12, A13, A14, A15, A16, A17, A18, A19, A20, A21, A22, A23, AY, APY,
    B1, B2, B3, B4, B5, B6, B7, B8, B9, B10, B11, B12, BY_)
    SELECT SIDE, CAT,
           SUM(IIF(K = 0, V, NULL)), SUM(IIF(K = 1, V, NULL)), SUM(IIF(K = 2, V, NULL)), SUM(IIF(K = 3, V, NULL)),
           SUM(IIF(K = 4, V, NULL)), SUM(IIF(K = 5, V, NULL)), SUM(IIF(K = 6, V, NULL)), SUM(IIF(K = 7, V, NULL)),
           SUM(IIF(K = 8, V, NULL)), SUM(IIF(K = 9, V, NULL)), SUM(IIF(K = 10, V, NULL)), SUM(IIF(K = 11, V, NULL)),
           SUM(IIF(K = 12, V, NULL)), SUM(IIF(K = 13, V, NULL)), SUM(IIF(K = 14, V, NULL)), SUM(IIF(K = 15, V, NULL)),
           SUM(IIF(K = 16, V, NULL)), SUM(IIF(K = 17, V, NULL)), SUM(IIF(K = 18, V, NULL)), SUM(IIF(K = 19, V, NULL)),
           SUM(IIF(K = 20, V, NULL)), SUM(IIF(K = 21, V, NULL)), SUM(IIF(K = 22, V, NULL)), SUM(IIF(K = 23, V, NULL)),
           SUM(IIF(K BETWEEN 12 AND 23, V, NULL)), SUM(IIF(K BETWEEN 0 AND 11, V, NULL)),
           SUM(IIF(K = 101, V, NULL)), SUM(IIF(K = 102, V, NULL)), SUM(IIF(K = 103, V, NULL)), SUM(IIF(K = 104, V, NULL)),
           SUM(IIF(K = 105, V, NULL)), SUM(IIF(K = 106, V, NULL)), SUM(IIF(K = 107, V, NULL)), SUM(IIF(K = 108, V, NULL)),
           SUM(IIF(K = 109, V, NULL)), SUM(IIF(K = 110, V, NULL)), SUM(IIF(K = 111, V, NULL)), SUM(IIF(K = 112, V, NULL)),
           SUM(IIF(K BETWEEN 101 AND 112, V, NULL))
    FROM (
      SELECT IIF(TRTYPE = 'E', 'E', 'I') AS SIDE, TRCAT1 AS CAT, TRFY * 12 + TRPN - 1 - :from_ym AS K,
             ROUND(SUM(AA + IIF(:INVEST_IN = 1, IA, 0)), 2) AS V
      FROM (
        SELECT TRTYPE, TRFY, TRPN, TRCAT1, SUM(COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0)) AS AA,
               SUM(COALESCE(TRIACCAA, 0)) AS IA
        FROM TRANSACTIONS
        WHERE TRST = '1' AND TRDATE >= :from_date AND TRDATE < :to_date
        GROUP BY TRTYPE, TRFY, TRPN, TRCAT1)
      WHERE TRTYPE IN ('I', 'F', 'E') AND TRCAT1 IS NOT NULL
      GROUP BY 1, 2, 3
      UNION ALL
      SELECT IIF(BSTYPE IN ('I', 'F'), 'I', 'E'), BSCAT1, 100 + BSFY * 12 + BSPN - :start_ym, BSAA
      FROM BUDGET
      WHERE BSTYPE IN ('I', 'F', 'E', 'V') AND BSPN BETWEEN 1 AND 12
        AND BSFY BETWEEN :start_ym / 12 AND (:start_ym + 11) / 12
        AND BSFY * 12 + BSPN - 1 BETWEEN :start_ym AND :start_ym + 11)
    GROUP BY SIDE, CAT;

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

    /* every figure of every line: the month's columns of its two rows (the year has no
       previous-month figures) */
    FOR SELECT l.BLORDER, l.BLINC, l.BLINCNAME, l.BLEXP, l.BLEXPNAME,
               DECODE(:FIPN, 1, i.A0, 2, i.A1, 3, i.A2, 4, i.A3,
                      5, i.A4, 6, i.A5, 7, i.A6, 8, i.A7,
                      9, i.A8, 10, i.A9, 11, i.A10, 12, i.A11,
                      13, i.APY),
               DECODE(:FIPN, 1, i.A12, 2, i.A13, 3, i.A14, 4, i.A15,
                      5, i.A16, 6, i.A17, 7, i.A18, 8, i.A19,
                      9, i.A20, 10, i.A21, 11, i.A22, 12, i.A23,
                      13, i.AY),
               DECODE(:FIPN, 1, i.B1, 2, i.B2, 3, i.B3, 4, i.B4,
                      5, i.B5, 6, i.B6, 7, i.B7, 8, i.B8,
                      9, i.B9, 10, i.B10, 11, i.B11, 12, i.B12,
                      13, i.BY_),
               -DECODE(:FIPN, 1, e.A0, 2, e.A1, 3, e.A2, 4, e.A3,
                      5, e.A4, 6, e.A5, 7, e.A6, 8, e.A7,
                      9, e.A8, 10, e.A9, 11, e.A10, 12, e.A11,
                      13, e.APY),
               -DECODE(:FIPN, 1, e.A12, 2, e.A13, 3, e.A14, 4, e.A15,
                      5, e.A16, 6, e.A17, 7, e.A18, 8, e.A19,
                      9, e.A20, 10, e.A21, 11, e.A22, 12, e.A23,
                      13, e.AY),
               DECODE(:FIPN, 1, e.A11, 2, e.A12, 3, e.A13, 4, e.A14,
                      5, e.A15, 6, e.A16, 7, e.A17, 8, e.A18,
                      9, e.A19, 10, e.A20, 11, e.A21, 12, e.A22),
               DECODE(:FIPN, 1, e.A10, 2, e.A11, 3, e.A12, 4, e.A13,
                      5, e.A14, 6, e.A15, 7, e.A16, 8, e.A17,
                      9, e.A18, 10, e.A19, 11, e.A20, 12, e.A21),
               DECODE(:FIPN, 1, e.A9, 2, e.A10, 3, e.A11, 4, e.A12,
                      5, e.A13, 6, e.A14, 7, e.A15, 8, e.A16,
                      9, e.A17, 10, e.A18, 11, e.A19, 12, e.A20),
               DECODE(:FIPN, 1, e.B1, 2, e.B2, 3, e.B3, 4, e.B4,
                      5, e.B5, 6, e.B6, 7, e.B7, 8, e.B8,
                      9, e.B9, 10, e.B10, 11, e.B11, 12, e.B12,
                      13, e.BY_)
        FROM BS_LINES l
        LEFT JOIN BS_WIDE i ON i.BWCAT1 = l.BLINC AND i.BWSIDE = 'I'
        LEFT JOIN BS_WIDE e ON e.BWCAT1 = l.BLEXP AND e.BWSIDE = 'E'
        ORDER BY l.BLORDER
        INTO TIORDER, inc, inc_name, exp_id, exp_name, INC_PY_AA, INC_ACTUAL_AA, INC_BUDGET_AA,
             EXP_PY_AA, EXP_ACTUAL_AA, back1, back2, back3, EXP_BUDGET_AA
    DO
    BEGIN
      EXP_PP_AA = -back1;
      EXP_PQ_AA = IIF(back1 IS NULL AND back2 IS NULL AND back3 IS NULL, NULL,
                      -(COALESCE(back1, 0) + COALESCE(back2, 0) + COALESCE(back3, 0)) / 3);
      INC_CAT1 = COALESCE(inc, 940);
      INC_TIDSC30 = IIF(inc IS NULL, '', '    ' || COALESCE(inc_name, ''));
      INC_VARIANCE_AA = NULLIF(COALESCE(INC_BUDGET_AA, 0) - COALESCE(INC_ACTUAL_AA, 0), 0);
      EXP_CAT1 = IIF(exp_id IS NULL, 940, IIF(exp_id = 951, 950, exp_id));
      EXP_TIDSC30 = IIF(exp_id IS NULL, '', '    ' || COALESCE(exp_name, ''));
      EXP_VARIANCE_AA = NULLIF(COALESCE(EXP_BUDGET_AA, 0) - COALESCE(EXP_ACTUAL_AA, 0), 0);
      SUSPEND;
    END
    FIPN = FIPN + 1;
  END
END^

SET TERM ; ^

COMMIT;
