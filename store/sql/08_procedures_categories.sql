/*
  Tallicor database: categories.

  Budget categories ("C1"), places ("C2") and purposes ("C3") are TITLES rows that
  transactions (TRCAT1, TRCAT2, TRCAT3), budgets (BUDGET.BSCAT1) and learned rules
  (STATEMENT_SMART.SSCAT1..3) refer to by number. Deleting a category only marks it
  (TIDEL = 1); a number is never reused while anything refers to it.
*/

SET TERM ^ ;

/*
  The budget category of class CID for a new transaction of that type (types 5 and 6):
  the class's first category in list order. When the class has none, one is created (or
  brought back) and REFRESH is 1: for the savings and investments classes ("6", "5") it is
  the class's built-in category (fixed number 1006 or 1005, list position 950, built in:
  protected from deletion like the built-in "Other"); for any other class an ordinary
  category "Other" that the user may rename or delete like any other.
*/
CREATE PROCEDURE GETCAT1 (CID CHAR(1))
RETURNS (ID INTEGER, REFRESH SMALLINT)
AS
  DECLARE VARIABLE builtin_id INTEGER;
  DECLARE VARIABLE builtin_name VARCHAR(30);
BEGIN
  IF (CID IS NULL OR TRIM(CID) = '') THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'GETCAT1 needs a category class.';
  REFRESH = 0;
  ID = NULL;
  SELECT FIRST 1 TIID FROM TITLES
  WHERE TITYPE = 'C1' AND TICID = :CID AND TIDEL = 0
  ORDER BY TIORDER NULLS LAST, TIID
  INTO ID;
  IF (ID IS NOT NULL) THEN EXIT;

  REFRESH = 1;
  builtin_id = DECODE(CID, '5', 1005, '6', 1006, NULL);
  builtin_name = DECODE(CID, '5', 'Investments', '6', 'Savings', 'Other');
  IF (builtin_id IS NOT NULL) THEN
  BEGIN
    ID = builtin_id;
    UPDATE TITLES SET TIDEL = 0, TICID = :CID, TISYS = 1, TIORDER = 950, TITRUNCATE = 1, TISYNC = 1
    WHERE TITYPE = 'C1' AND TIID = :builtin_id;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TISYS, TITRUNCATE, TISYNC)
      VALUES (:builtin_id, 'C1', :CID, 950, :builtin_name, 1, 1, 1);
  END
  ELSE
    /* numbered from the high-water mark like a category the user adds */
    INSERT INTO TITLES (TITYPE, TICID, TIORDER, TIDSC30, TISYS, TITRUNCATE, TISYNC)
    VALUES ('C1', :CID, NULL, :builtin_name, 0, 1, 1)
    RETURNING TIID INTO ID;
END^

/*
  Removes deleted categories that nothing refers to any more: no transaction of any kind,
  no budget and no learned rule. Built-in rows stay. Whether the mobile client has seen the
  deletion does not matter: its number is never handed out again (TITLE_NUMBERS), so a late
  reference from it cannot land on another category.
*/
CREATE PROCEDURE TRUNCATECATEGORIES
AS
BEGIN
  DELETE FROM TITLES t
  WHERE t.TITYPE = 'C1' AND t.TIDEL = 1 AND COALESCE(t.TISYS, 0) < 1
    AND NOT EXISTS (SELECT 1 FROM TRANSACTIONS x WHERE x.TRCAT1 = t.TIID)
    AND NOT EXISTS (SELECT 1 FROM BUDGET b WHERE b.BSCAT1 = t.TIID)
    AND NOT EXISTS (SELECT 1 FROM STATEMENT_SMART s WHERE s.SSCAT1 = t.TIID);
  DELETE FROM TITLES t
  WHERE t.TITYPE = 'C2' AND t.TIDEL = 1 AND COALESCE(t.TISYS, 0) < 1
    AND NOT EXISTS (SELECT 1 FROM TRANSACTIONS x WHERE x.TRCAT2 = t.TIID)
    AND NOT EXISTS (SELECT 1 FROM STATEMENT_SMART s WHERE s.SSCAT2 = t.TIID);
  DELETE FROM TITLES t
  WHERE t.TITYPE = 'C3' AND t.TIDEL = 1 AND COALESCE(t.TISYS, 0) < 1
    AND NOT EXISTS (SELECT 1 FROM TRANSACTIONS x WHERE x.TRCAT3 = t.TIID)
    AND NOT EXISTS (SELECT 1 FROM STATEMENT_SMART s WHERE s.SSCAT3 = t.TIID);
END^

/*
  Moves every reference of category PFROM of type PTYPE to PTO: transactions of every kind,
  learned rules and (budget categories) the period budgets, whose amounts for the same
  period add up.
*/
CREATE PROCEDURE CATEGORY_REPOINT (PTYPE CHAR(2), PFROM INTEGER, PTO INTEGER)
AS
  DECLARE VARIABLE bstype CHAR(1);
  DECLARE VARIABLE bsfy INTEGER;
  DECLARE VARIABLE bspn INTEGER;
  DECLARE VARIABLE bsaa DOUBLE PRECISION;
BEGIN
  IF (PFROM = PTO) THEN EXIT;
  IF (PTYPE = 'C1') THEN
  BEGIN
    UPDATE TRANSACTIONS SET TRCAT1 = :PTO WHERE TRCAT1 = :PFROM;
    UPDATE STATEMENT_SMART SET SSCAT1 = :PTO WHERE SSCAT1 = :PFROM;
    FOR SELECT BSTYPE, BSFY, BSPN, BSAA FROM BUDGET WHERE BSCAT1 = :PFROM
        INTO bstype, bsfy, bspn, bsaa
    DO
    BEGIN
      UPDATE BUDGET SET BSAA = COALESCE(BSAA, 0) + COALESCE(:bsaa, 0)
      WHERE BSTYPE = :bstype AND BSFY = :bsfy AND BSPN = :bspn AND BSCAT1 = :PTO;
      IF (ROW_COUNT = 0) THEN
        INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES (:bstype, :bsfy, :bspn, :PTO, :bsaa);
    END
    DELETE FROM BUDGET WHERE BSCAT1 = :PFROM;
  END
  ELSE IF (PTYPE = 'C2') THEN
  BEGIN
    UPDATE TRANSACTIONS SET TRCAT2 = :PTO WHERE TRCAT2 = :PFROM;
    UPDATE STATEMENT_SMART SET SSCAT2 = :PTO WHERE SSCAT2 = :PFROM;
  END
  ELSE IF (PTYPE = 'C3') THEN
  BEGIN
    UPDATE TRANSACTIONS SET TRCAT3 = :PTO WHERE TRCAT3 = :PFROM;
    UPDATE STATEMENT_SMART SET SSCAT3 = :PTO WHERE SSCAT3 = :PFROM;
  END
  ELSE
    EXCEPTION TALLICOR_BAD_ARGUMENT 'Not a category type: ' || COALESCE(PTYPE, 'null');
END^

/*
  Merges live categories of the same type, class and name into one: the built-in row if
  there is one, else the lowest number. Every reference moves to it first; the monthly
  goals add up; the duplicates are then marked deleted (and to be sent to the mobile
  client), so no transaction loses its category.
*/
CREATE PROCEDURE DEDUPCATEGORIES
AS
  DECLARE VARIABLE ty CHAR(2);
  DECLARE VARIABLE cid CHAR(1);
  DECLARE VARIABLE name VARCHAR(30);
  DECLARE VARIABLE keep_id INTEGER;
  DECLARE VARIABLE dup_id INTEGER;
  DECLARE VARIABLE dup_goal DOUBLE PRECISION;
  DECLARE VARIABLE dup_dep SMALLINT;
  DECLARE VARIABLE dup_truncate SMALLINT;
BEGIN
  FOR SELECT TITYPE, TICID, TIDSC30 FROM TITLES
      WHERE TITYPE IN ('C1', 'C2', 'C3') AND TIDEL = 0 AND TIDSC30 IS NOT NULL
      GROUP BY TITYPE, TICID, TIDSC30
      HAVING COUNT(*) > 1
      INTO ty, cid, name
  DO
  BEGIN
    SELECT FIRST 1 TIID FROM TITLES
    WHERE TITYPE = :ty AND TICID IS NOT DISTINCT FROM :cid AND TIDSC30 = :name AND TIDEL = 0
    ORDER BY TISYS DESC, TIID
    INTO keep_id;
    FOR SELECT TIID, TIAA, TIDEP, TITRUNCATE FROM TITLES
        WHERE TITYPE = :ty AND TICID IS NOT DISTINCT FROM :cid AND TIDSC30 = :name AND TIDEL = 0
          AND TIID <> :keep_id
        INTO dup_id, dup_goal, dup_dep, dup_truncate
    DO
    BEGIN
      EXECUTE PROCEDURE CATEGORY_REPOINT(ty, dup_id, keep_id);
      UPDATE TITLES SET
        TIAA = IIF(TIAA IS NULL AND :dup_goal IS NULL, NULL, COALESCE(TIAA, 0) + COALESCE(:dup_goal, 0)),
        TIDEP = MAXVALUE(COALESCE(TIDEP, 0), COALESCE(:dup_dep, 0)),
        TITRUNCATE = MAXVALUE(COALESCE(TITRUNCATE, 0), COALESCE(:dup_truncate, 0))
      WHERE TITYPE = :ty AND TIID = :keep_id;
      UPDATE TITLES SET TIDEL = 1, TISYNC = 1 WHERE TITYPE = :ty AND TIID = :dup_id;
    END
  END
END^

SET TERM ; ^

COMMIT;
