/*
  Tallicor database: calendar and fiscal periods.

  "FY" items: one per calendar year and month (TIID = year * 100 + month, TIORDER = year,
  TISYS = month 1..12, 13 for the whole year, TIDSC30 = the year as text, TIDSC60 = the
  period's name). "FZ" items: one per fiscal year (TIID = TIORDER = the year in which it
  ends, TIDSC30 its label). PERIODS_XREF maps every calendar (year, month) to the fiscal
  (year, month); fiscal month 1 is the month named by the parameter YearBegins, and month
  13 (the year) maps to month 13 of the same year.
*/

SET TERM ^ ;

/* First month of the fiscal year, 1..12, from the parameter YearBegins (1 when unreadable). */
CREATE FUNCTION YEAR_BEGINS
RETURNS INTEGER
AS
  DECLARE VARIABLE txt VARCHAR(255);
  DECLARE VARIABLE m INTEGER = 1;
BEGIN
  SELECT TRIM(PADATA) FROM PARAMS WHERE PANAME = 'YearBegins' INTO txt;
  IF (txt SIMILAR TO '[0-9]{1,2}') THEN m = CAST(txt AS INTEGER);
  IF (m < 1 OR m > 12) THEN m = 1;
  RETURN m;
  WHEN ANY DO RETURN 1;
END^

CREATE FUNCTION MONTH_NAME (PMONTH INTEGER)
RETURNS VARCHAR(9)
AS
BEGIN
  RETURN DECODE(PMONTH, 1, 'January', 2, 'February', 3, 'March', 4, 'April', 5, 'May', 6, 'June',
    7, 'July', 8, 'August', 9, 'September', 10, 'October', 11, 'November', 12, 'December', 'Year');
END^

/*
  The range of calendar years the period items must cover: every year with transactions
  (of any kind) or budgets, the years already listed, the current year and PYEAR. With a
  fiscal year that does not begin in January, the year after the last one too, so the last
  calendar months have their fiscal year.
*/
CREATE PROCEDURE PERIOD_YEARS (PYEAR INTEGER)
RETURNS (FIRST_YEAR INTEGER, LAST_YEAR INTEGER)
AS
  DECLARE VARIABLE lo INTEGER;
  DECLARE VARIABLE hi INTEGER;
BEGIN
  FIRST_YEAR = EXTRACT(YEAR FROM CURRENT_DATE);
  LAST_YEAR = FIRST_YEAR;
  IF (PYEAR BETWEEN 1 AND 9999) THEN
  BEGIN
    FIRST_YEAR = MINVALUE(FIRST_YEAR, PYEAR);
    LAST_YEAR = MAXVALUE(LAST_YEAR, PYEAR);
  END
  SELECT EXTRACT(YEAR FROM MIN(TRDATE)) FROM TRANSACTIONS WHERE TRST = '1' INTO lo;
  SELECT EXTRACT(YEAR FROM MAX(TRDATE)) FROM TRANSACTIONS WHERE TRST = '1' INTO hi;
  FIRST_YEAR = MINVALUE(FIRST_YEAR, COALESCE(lo, FIRST_YEAR));
  LAST_YEAR = MAXVALUE(LAST_YEAR, COALESCE(hi, LAST_YEAR));
  SELECT EXTRACT(YEAR FROM MIN(TRDATE)), EXTRACT(YEAR FROM MAX(TRDATE)) FROM TRANSACTIONS
  WHERE TRST = '0' OR TRST BETWEEN 'A' AND 'H'
  INTO lo, hi;
  FIRST_YEAR = MINVALUE(FIRST_YEAR, COALESCE(lo, FIRST_YEAR));
  LAST_YEAR = MAXVALUE(LAST_YEAR, COALESCE(hi, LAST_YEAR));
  SELECT MIN(BSFY), MAX(BSFY) FROM BUDGET WHERE BSFY BETWEEN 1 AND 9998 INTO lo, hi;
  FIRST_YEAR = MINVALUE(FIRST_YEAR, COALESCE(lo, FIRST_YEAR));
  LAST_YEAR = MAXVALUE(LAST_YEAR, COALESCE(hi, LAST_YEAR));
  SELECT MIN(TIORDER), MAX(TIORDER) FROM TITLES WHERE TITYPE = 'FY' AND TIORDER BETWEEN 1 AND 9998 INTO lo, hi;
  FIRST_YEAR = MINVALUE(FIRST_YEAR, COALESCE(lo, FIRST_YEAR));
  LAST_YEAR = MAXVALUE(LAST_YEAR, COALESCE(hi, LAST_YEAR));
  IF (YEAR_BEGINS() <> 1 AND LAST_YEAR < 9999) THEN LAST_YEAR = LAST_YEAR + 1;
END^

/* Adds the missing "FY" and "FZ" items and PERIODS_XREF rows of the years PFIRST..PLAST and corrects changed ones. */
CREATE PROCEDURE FILL_PERIODS (PFIRST INTEGER, PLAST INTEGER)
AS
  DECLARE VARIABLE yb INTEGER;
  DECLARE VARIABLE y INTEGER;
  DECLARE VARIABLE m INTEGER;
  DECLARE VARIABLE fy INTEGER;
  DECLARE VARIABLE fm INTEGER;
  DECLARE VARIABLE label VARCHAR(30);
BEGIN
  yb = YEAR_BEGINS();
  y = PFIRST;
  WHILE (y <= PLAST) DO
  BEGIN
    m = 1;
    WHILE (m <= 13) DO
    BEGIN
      MERGE INTO TITLES t
      USING (SELECT :y * 100 + :m AS ID FROM RDB$DATABASE) s
      ON t.TITYPE = 'FY' AND t.TIID = s.ID
      WHEN MATCHED AND (t.TIORDER IS DISTINCT FROM :y OR t.TISYS IS DISTINCT FROM :m OR t.TIDEL <> 0) THEN
        UPDATE SET TIORDER = :y, TISYS = :m, TIDSC30 = :y, TIDSC60 = MONTH_NAME(:m) || ' ' || :y, TIDEL = 0
      WHEN NOT MATCHED THEN
        INSERT (TIID, TITYPE, TIORDER, TISYS, TIDSC30, TIDSC60)
        VALUES (s.ID, 'FY', :y, :m, :y, MONTH_NAME(:m) || ' ' || :y);

      IF (m = 13) THEN
      BEGIN
        fy = y;
        fm = 13;
      END
      ELSE IF (yb = 1) THEN
      BEGIN
        fy = y;
        fm = m;
      END
      ELSE IF (m >= yb) THEN
      BEGIN
        fy = y + 1;
        fm = m - yb + 1;
      END
      ELSE
      BEGIN
        fy = y;
        fm = m + 13 - yb;
      END
      MERGE INTO PERIODS_XREF x
      USING RDB$DATABASE ON x.PXFY = :y AND x.PXPN = :m
      WHEN MATCHED AND (x.PXFIFY <> :fy OR x.PXFIPN <> :fm) THEN
        UPDATE SET PXFIFY = :fy, PXFIPN = :fm
      WHEN NOT MATCHED THEN
        INSERT (PXFY, PXPN, PXFIFY, PXFIPN) VALUES (:y, :m, :fy, :fm);
      m = m + 1;
    END

    IF (yb = 1) THEN
      label = y;
    ELSE
      label = y || ' (' || LEFT(MONTH_NAME(yb), 3) || ' ' || (y - 1) || ' - '
              || LEFT(MONTH_NAME(yb - 1), 3) || ' ' || y || ')';
    MERGE INTO TITLES t
    USING RDB$DATABASE ON t.TITYPE = 'FZ' AND t.TIID = :y
    WHEN MATCHED AND (t.TIDSC30 IS DISTINCT FROM :label OR t.TIORDER IS DISTINCT FROM :y OR t.TIDEL <> 0) THEN
      UPDATE SET TIORDER = :y, TIDSC30 = :label, TIDEL = 0
    WHEN NOT MATCHED THEN
      INSERT (TIID, TITYPE, TIORDER, TIDSC30, TISYS) VALUES (:y, 'FZ', :y, :label, 1);
    y = y + 1;
  END
END^

/* Keeps the "FY"/"FZ" items and PERIODS_XREF complete for the years in use and for PYEAR (may be null). */
CREATE PROCEDURE POPULATE_TITLES (PYEAR INTEGER)
AS
  DECLARE VARIABLE first_year INTEGER;
  DECLARE VARIABLE last_year INTEGER;
BEGIN
  EXECUTE PROCEDURE PERIOD_YEARS(PYEAR) RETURNING_VALUES first_year, last_year;
  EXECUTE PROCEDURE FILL_PERIODS(first_year, last_year);
END^

/* After YearBegins changed: the fiscal periods and the "FZ" items are derived anew. */
CREATE PROCEDURE UPDATE_FYSCAL_YEAR
AS
  DECLARE VARIABLE first_year INTEGER;
  DECLARE VARIABLE last_year INTEGER;
BEGIN
  EXECUTE PROCEDURE PERIOD_YEARS(NULL) RETURNING_VALUES first_year, last_year;
  DELETE FROM PERIODS_XREF;
  DELETE FROM TITLES WHERE TITYPE = 'FZ';
  EXECUTE PROCEDURE FILL_PERIODS(first_year, last_year);
END^

SET TERM ; ^

COMMIT;
