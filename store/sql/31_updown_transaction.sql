/*
  Tallicor database: moving a transaction row among the rows of its date.
*/

SET TERM ^ ;

/*
  Moves row PID of kind PST one place up (PUPDOWN 1) or down (0) in its list:
  actual and forecast rows in (TRDATE, TRORDER, TRID) order, scheduled definitions in
  (TRDATERECUR, TRORDER, TRID) order within their schedule letter. The row exchanges its
  TRORDER with its neighbour when both have the same date; RESULT is 1 then, 0 when
  nothing moved (first or last row, a neighbour on another date, no such row). Moved
  actual and forecast rows carry the recalculation marks.
*/
CREATE OR ALTER PROCEDURE UPDOWN_TRANSACTION (PID INTEGER, PST CHAR(1), PUPDOWN SMALLINT)
RETURNS (RESULT SMALLINT)
AS
  DECLARE VARIABLE row_date DATE;
  DECLARE VARIABLE row_sort DATE;
  DECLARE VARIABLE row_order INTEGER;
  DECLARE VARIABLE other_id INTEGER;
  DECLARE VARIABLE other_date DATE;
  DECLARE VARIABLE other_order INTEGER;
  DECLARE VARIABLE raw VARCHAR(255);
BEGIN
  raw = RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW');
  RESULT = 0;
  IF (PID IS NULL OR PST IS NULL OR PUPDOWN IS NULL) THEN EXIT;
  IF (PST NOT IN ('0', '1') AND PST NOT BETWEEN 'A' AND 'H') THEN EXIT;

  SELECT TRDATE, IIF(:PST IN ('0', '1'), TRDATE, TRDATERECUR), TRORDER FROM TRANSACTIONS
  WHERE TRID = :PID AND TRST = :PST
  INTO row_date, row_sort, row_order;
  IF (row_date IS NULL) THEN EXIT;
  row_order = COALESCE(row_order, 0);

  /* the neighbour in the list's order */
  IF (PUPDOWN = 1) THEN
    SELECT FIRST 1 TRID, TRDATE, COALESCE(TRORDER, 0) FROM TRANSACTIONS
    WHERE TRST = :PST AND TRID <> :PID
      AND (IIF(:PST IN ('0', '1'), TRDATE, TRDATERECUR) < :row_sort
        OR (IIF(:PST IN ('0', '1'), TRDATE, TRDATERECUR) = :row_sort
          AND (COALESCE(TRORDER, 0) < :row_order OR (COALESCE(TRORDER, 0) = :row_order AND TRID < :PID))))
    ORDER BY IIF(:PST IN ('0', '1'), TRDATE, TRDATERECUR) DESC, COALESCE(TRORDER, 0) DESC, TRID DESC
    INTO other_id, other_date, other_order;
  ELSE
    SELECT FIRST 1 TRID, TRDATE, COALESCE(TRORDER, 0) FROM TRANSACTIONS
    WHERE TRST = :PST AND TRID <> :PID
      AND (IIF(:PST IN ('0', '1'), TRDATE, TRDATERECUR) > :row_sort
        OR (IIF(:PST IN ('0', '1'), TRDATE, TRDATERECUR) = :row_sort
          AND (COALESCE(TRORDER, 0) > :row_order OR (COALESCE(TRORDER, 0) = :row_order AND TRID > :PID))))
    ORDER BY IIF(:PST IN ('0', '1'), TRDATE, TRDATERECUR), COALESCE(TRORDER, 0), TRID
    INTO other_id, other_date, other_order;
  IF (other_id IS NULL OR other_date <> row_date) THEN EXIT;

  /* equal orders (rows stored before orders were kept apart) are told apart first */
  IF (other_order = row_order) THEN
    IF (PUPDOWN = 1) THEN other_order = row_order - 1; ELSE other_order = row_order + 1;

  /* the two rows exchange places and nothing else moves */
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1');
  UPDATE TRANSACTIONS SET TRORDER = IIF(TRID = :PID, :other_order, :row_order)
  WHERE TRID IN (:PID, :other_id);
  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', raw);

  /* the running balances of both rows change */
  IF (PST IN ('0', '1')) THEN
    UPDATE TRANSACTIONS SET TRRECALC = 1, TRRECALCSOFT = MAXVALUE(COALESCE(TRRECALCSOFT, 0), 1)
    WHERE TRID IN (:PID, :other_id);
  RESULT = 1;
  WHEN ANY DO
  BEGIN
    RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', raw);
    EXCEPTION;
  END
END^

SET TERM ; ^

COMMIT;
