/*
  Tallicor database: the budget template and the period budgets.

  The template is the monthly goal (TIAA) of every live budget category of the classes
  '1' income, '2' expense, '5' investments and '6' savings. BUDGET holds the budget of one
  category for one calendar period; BSPN 13 holds the total of a fiscal year (BSFY = the
  fiscal year), kept by RECALCULATE_BUDGET_TOTALS. A period budget the user typed on the
  dashboard is marked (BSEDITED = 1), so that rolling the template out never overwrites it.
*/

ALTER TABLE BUDGET ADD BSEDITED SMALLINT DEFAULT 0 NOT NULL;

COMMIT;

SET TERM ^ ;

/* BUDGET type letter of a budget category class: I, E, F, V (null for the other classes). */
CREATE FUNCTION BUDGET_TYPE_OF_CLASS (PCID CHAR(1))
RETURNS CHAR(1)
AS
BEGIN
  RETURN DECODE(PCID, '1', 'I', '2', 'E', '5', 'F', '6', 'V', NULL);
END^

/* Fiscal year of a calendar (year, month), by the parameter YearBegins. */
CREATE FUNCTION FISCAL_YEAR_OF (PYEAR INTEGER, PMONTH INTEGER)
RETURNS INTEGER
AS
  DECLARE VARIABLE yb INTEGER;
BEGIN
  yb = YEAR_BEGINS();
  IF (yb <> 1 AND PMONTH >= yb AND PMONTH <= 12) THEN RETURN PYEAR + 1;
  RETURN PYEAR;
END^

/*
  The total of the monthly goals of a class (PFY, PPN empty: the template lists, which leave
  the system rows of the savings and investments classes out), or the period's total income
  (IBT, type 'I') and expense (EBT, type 'E') budgets. Period 13 is the fiscal year PFY:
  the budgets of its twelve calendar months.
*/
CREATE PROCEDURE GETBUDGETTOTALS (PFY INTEGER, PPN INTEGER, PCID CHAR(1))
RETURNS (IBT DOUBLE PRECISION, EBT DOUBLE PRECISION)
AS
  DECLARE VARIABLE yb INTEGER;
  DECLARE VARIABLE first_ym INTEGER;
BEGIN
  IF (PFY IS NULL OR PPN IS NULL) THEN
  BEGIN
    SELECT COALESCE(SUM(TIAA), 0) FROM TITLES
    WHERE TITYPE = 'C1' AND TICID = :PCID AND TIDEL = 0
      AND (:PCID IN ('1', '2') OR COALESCE(TISYS, 0) <> 1)
    INTO IBT;
    SELECT COALESCE(SUM(TIAA), 0) FROM TITLES
    WHERE TITYPE = 'C1' AND TICID = '2' AND TIDEL = 0
    INTO EBT;
    EXIT;
  END
  IF (PPN = 13) THEN
  BEGIN
    yb = YEAR_BEGINS();
    first_ym = IIF(yb = 1, PFY, PFY - 1) * 12 + yb - 1;
    SELECT COALESCE(SUM(IIF(BSTYPE = 'I', BSAA, 0)), 0), COALESCE(SUM(IIF(BSTYPE = 'E', BSAA, 0)), 0)
    FROM BUDGET
    WHERE BSTYPE IN ('I', 'E') AND BSPN BETWEEN 1 AND 12
      AND BSFY BETWEEN :PFY - 1 AND :PFY
      AND BSFY * 12 + BSPN - 1 BETWEEN :first_ym AND :first_ym + 11
    INTO IBT, EBT;
  END
  ELSE
    SELECT COALESCE(SUM(IIF(BSTYPE = 'I', BSAA, 0)), 0), COALESCE(SUM(IIF(BSTYPE = 'E', BSAA, 0)), 0)
    FROM BUDGET
    WHERE BSTYPE IN ('I', 'E') AND BSFY = :PFY AND BSPN = :PPN
    INTO IBT, EBT;
END^

/* The year rows (BSPN 13) of one fiscal year: per type and category, the sum of its twelve months. */
CREATE PROCEDURE RECALCULATE_BUDGET_YEAR (PFIFY INTEGER)
AS
  DECLARE VARIABLE yb INTEGER;
  DECLARE VARIABLE first_ym INTEGER;
BEGIN
  yb = YEAR_BEGINS();
  first_ym = IIF(yb = 1, PFIFY, PFIFY - 1) * 12 + yb - 1;
  DELETE FROM BUDGET WHERE BSFY = :PFIFY AND BSPN = 13;
  INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA)
    SELECT BSTYPE, :PFIFY, 13, BSCAT1, SUM(BSAA)
    FROM BUDGET
    WHERE BSPN BETWEEN 1 AND 12 AND BSFY BETWEEN :PFIFY - 1 AND :PFIFY
      AND BSFY * 12 + BSPN - 1 BETWEEN :first_ym AND :first_ym + 11
    GROUP BY BSTYPE, BSCAT1
    HAVING SUM(BSAA) IS NOT NULL;
END^

/* Every fiscal year's total rows, from the months (after a change of YearBegins too). */
CREATE PROCEDURE RECALCULATE_BUDGET_TOTALS
AS
  DECLARE VARIABLE fy INTEGER;
BEGIN
  DELETE FROM BUDGET WHERE BSPN = 13;
  FOR SELECT DISTINCT FISCAL_YEAR_OF(BSFY, BSPN) FROM BUDGET WHERE BSPN BETWEEN 1 AND 12 INTO fy
  DO
    EXECUTE PROCEDURE RECALCULATE_BUDGET_YEAR(fy);
END^

/*
  One period budget typed by the user (the dashboard): stored and marked as edited, and the
  fiscal year's total rows follow. The expense "Other" is category 951 (the dashboard shows
  it as 950); a line without a category (940) and the year total (13) are never written.
*/
CREATE PROCEDURE UPDATE_BUDGET (PTYPE CHAR(1), PFY INTEGER, PPN INTEGER, PCAT1 INTEGER, PAA DOUBLE PRECISION)
AS
  DECLARE VARIABLE cat INTEGER;
BEGIN
  IF (PTYPE IS NULL OR PTYPE NOT IN ('I', 'E', 'F', 'V')) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'Not a budget type: ' || COALESCE(PTYPE, 'null');
  IF (PFY IS NULL OR PPN IS NULL OR PPN < 1 OR PPN > 12) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'A budget is written for one month of a year.';
  IF (PCAT1 IS NULL OR PCAT1 = 940) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'The line has no budget category on this side.';
  cat = IIF(PTYPE = 'E' AND PCAT1 = 950, 951, PCAT1);
  UPDATE OR INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA, BSEDITED)
  VALUES (:PTYPE, :PFY, :PPN, :cat, COALESCE(:PAA, 0), 1)
  MATCHING (BSTYPE, BSFY, BSPN, BSCAT1);
  EXECUTE PROCEDURE RECALCULATE_BUDGET_YEAR(FISCAL_YEAR_OF(:PFY, :PPN));
END^

/*
  Carries the template into the period budgets from the month of PTODAY to the end of the
  following fiscal year. A past period and a period the user edited keep their budget; a
  category without a goal (or deleted) loses its unedited budgets in those periods.
*/
CREATE PROCEDURE ROLLOUT_BUDGETS_FROM (PTODAY DATE)
AS
  DECLARE VARIABLE first_ym INTEGER;
  DECLARE VARIABLE last_ym INTEGER;
  DECLARE VARIABLE ym INTEGER;
  DECLARE VARIABLE yb INTEGER;
  DECLARE VARIABLE fy INTEGER;
BEGIN
  yb = YEAR_BEGINS();
  first_ym = EXTRACT(YEAR FROM PTODAY) * 12 + EXTRACT(MONTH FROM PTODAY) - 1;
  fy = FISCAL_YEAR_OF(EXTRACT(YEAR FROM PTODAY), EXTRACT(MONTH FROM PTODAY)) + 1;
  /* the last month of fiscal year fy */
  last_ym = IIF(yb = 1, fy, fy - 1) * 12 + yb - 1 + 11;

  DELETE FROM BUDGET b
  WHERE b.BSEDITED = 0 AND b.BSPN BETWEEN 1 AND 12
    AND b.BSFY * 12 + b.BSPN - 1 BETWEEN :first_ym AND :last_ym
    AND NOT EXISTS (
      SELECT 1 FROM TITLES t
      WHERE t.TITYPE = 'C1' AND t.TIID = b.BSCAT1 AND t.TIDEL = 0 AND COALESCE(t.TIAA, 0) <> 0
        AND BUDGET_TYPE_OF_CLASS(t.TICID) = b.BSTYPE);

  ym = first_ym;
  WHILE (ym <= last_ym) DO
  BEGIN
    MERGE INTO BUDGET b
    USING (SELECT BUDGET_TYPE_OF_CLASS(TICID) AS BT, TIID, TIAA FROM TITLES
           WHERE TITYPE = 'C1' AND TIDEL = 0 AND TICID IN ('1', '2', '5', '6') AND COALESCE(TIAA, 0) <> 0) t
    ON b.BSTYPE = t.BT AND b.BSFY = :ym / 12 AND b.BSPN = MOD(:ym, 12) + 1 AND b.BSCAT1 = t.TIID
    WHEN MATCHED AND b.BSEDITED = 0 AND b.BSAA IS DISTINCT FROM t.TIAA THEN
      UPDATE SET BSAA = t.TIAA
    WHEN NOT MATCHED THEN
      INSERT (BSTYPE, BSFY, BSPN, BSCAT1, BSAA, BSEDITED) VALUES (t.BT, :ym / 12, MOD(:ym, 12) + 1, t.TIID, t.TIAA, 0);
    ym = ym + 1;
  END

  fy = FISCAL_YEAR_OF(first_ym / 12, MOD(first_ym, 12) + 1);
  WHILE (fy <= FISCAL_YEAR_OF(last_ym / 12, MOD(last_ym, 12) + 1)) DO
  BEGIN
    EXECUTE PROCEDURE RECALCULATE_BUDGET_YEAR(fy);
    fy = fy + 1;
  END
END^

CREATE PROCEDURE ROLLOUT_BUDGETS
AS
BEGIN
  EXECUTE PROCEDURE ROLLOUT_BUDGETS_FROM(CURRENT_DATE);
END^

/*
  Renumbers the user's live budget categories of every class 1, 2, 3 ... in list order.
  Built-in rows (the "Other" categories at 950 and up) keep their numbers.
*/
CREATE PROCEDURE Z_REORDER_TITLES
AS
  DECLARE VARIABLE cid CHAR(1);
  DECLARE VARIABLE id INTEGER;
  DECLARE VARIABLE n INTEGER;
BEGIN
  FOR SELECT DISTINCT TICID FROM TITLES WHERE TITYPE = 'C1' AND TIDEL = 0 INTO cid
  DO
  BEGIN
    n = 0;
    FOR SELECT TIID FROM TITLES
        WHERE TITYPE = 'C1' AND TICID = :cid AND TIDEL = 0 AND COALESCE(TISYS, 0) < 1
          AND COALESCE(TIORDER, 0) < 950
        ORDER BY TIORDER NULLS LAST, TIDSC30, TIID
        INTO id
    DO
    BEGIN
      n = n + 1;
      UPDATE TITLES SET TIORDER = :n WHERE TITYPE = 'C1' AND TIID = :id AND TIORDER IS DISTINCT FROM :n;
    END
  END
END^

/*
  Moves the item at order PID of a class one place up (PUPDOWN 1) or down (0) among the
  user's live items and returns its new order; 0 when it cannot move (first or last place,
  a built-in row, no such row). The orders are made dense first, so ties cannot block a move.
*/
CREATE PROCEDURE UPDOWN_TITLE (PID INTEGER, PUPDOWN SMALLINT, PTYPE CHAR(2), PCID CHAR(1))
RETURNS (PNEWID INTEGER)
AS
  DECLARE VARIABLE id INTEGER;
  DECLARE VARIABLE pos INTEGER;
  DECLARE VARIABLE other_id INTEGER;
  DECLARE VARIABLE other_pos INTEGER;
BEGIN
  PNEWID = 0;
  SELECT FIRST 1 TIID FROM TITLES
  WHERE TITYPE = :PTYPE AND TICID = :PCID AND TIORDER = :PID AND TIDEL = 0 AND COALESCE(TISYS, 0) < 1
    AND TIORDER < 950
  ORDER BY TIDSC30, TIID
  INTO id;
  IF (id IS NULL) THEN EXIT;
  IF (PTYPE = 'C1') THEN
    EXECUTE PROCEDURE Z_REORDER_TITLES;
  SELECT TIORDER FROM TITLES WHERE TITYPE = :PTYPE AND TIID = :id INTO pos;
  IF (PUPDOWN = 1) THEN
    SELECT FIRST 1 TIID, TIORDER FROM TITLES
    WHERE TITYPE = :PTYPE AND TICID = :PCID AND TIDEL = 0 AND COALESCE(TISYS, 0) < 1 AND TIORDER < :pos
    ORDER BY TIORDER DESC
    INTO other_id, other_pos;
  ELSE
    SELECT FIRST 1 TIID, TIORDER FROM TITLES
    WHERE TITYPE = :PTYPE AND TICID = :PCID AND TIDEL = 0 AND COALESCE(TISYS, 0) < 1
      AND TIORDER > :pos AND TIORDER < 950
    ORDER BY TIORDER
    INTO other_id, other_pos;
  IF (other_id IS NOT NULL) THEN
  BEGIN
    UPDATE TITLES SET TIORDER = :other_pos WHERE TITYPE = :PTYPE AND TIID = :id;
    UPDATE TITLES SET TIORDER = :pos WHERE TITYPE = :PTYPE AND TIID = :other_id;
    PNEWID = other_pos;
  END
END^

/*
  A new budget category of the template lists at position PORDER of its class (null: after
  the last of the user's rows): the rows from that position on move down one place. The
  number comes from the high-water mark of the category numbers (never reused).
*/
CREATE PROCEDURE INSERT_BUDGET_CATEGORY (PCID CHAR(1), PORDER INTEGER, PDSC30 VARCHAR(30),
  PDEP SMALLINT, PTRUNCATE SMALLINT, PAA DOUBLE PRECISION)
RETURNS (TIID INTEGER, TIORDER INTEGER)
AS
BEGIN
  IF (PCID IS NULL OR PCID NOT IN ('1', '2', '5', '6')) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'Not a budget list class: ' || COALESCE(PCID, 'null');
  IF (PORDER IS NULL OR PORDER < 1 OR PORDER >= 950) THEN
    SELECT COALESCE(MAX(t.TIORDER), 0) + 1 FROM TITLES t
    WHERE t.TITYPE = 'C1' AND t.TICID = :PCID AND t.TIDEL = 0 AND COALESCE(t.TISYS, 0) < 1 AND t.TIORDER < 950
    INTO TIORDER;
  ELSE
  BEGIN
    TIORDER = PORDER;
    UPDATE TITLES t SET t.TIORDER = t.TIORDER + 1
    WHERE t.TITYPE = 'C1' AND t.TICID = :PCID AND t.TIDEL = 0 AND COALESCE(t.TISYS, 0) < 1
      AND t.TIORDER >= :PORDER AND t.TIORDER < 949;
  END
  INSERT INTO TITLES (TITYPE, TICID, TIORDER, TIDSC30, TIDEP, TITRUNCATE, TIAA, TICURR, TISYNC)
  VALUES ('C1', :PCID, :TIORDER, :PDSC30, COALESCE(:PDEP, 0), COALESCE(:PTRUNCATE, 1), :PAA,
          IIF(:PCID IN ('1', '2'), 'BUD', NULL), 1)
  RETURNING TIID INTO :TIID;
END^

SET TERM ; ^

COMMIT;
