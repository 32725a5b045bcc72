/*
  Tallicor database: mobile synchronisation.

  Names (accounts, categories of the three levels, shared options) carry TISYNC:
  0 in step with the mobile client, 1 changed and waiting for upload, 2 sent and waiting
  for the service's confirmation. Whatever changes a name marks it 1 again, even while a
  batch that holds it is under way, so an edit made during an upload is sent next time.
*/

/* What the transactions download has stored: the same reply received twice adds nothing twice. */
CREATE TABLE SYNC_RECEIVED (
  SRKEY CHAR(64) NOT NULL,
  SRDATE TIMESTAMP,
  CONSTRAINT PK_SYNC_RECEIVED PRIMARY KEY (SRKEY)
);

SET TERM ^ ;

CREATE TRIGGER TITLES_SYNC_BU FOR TITLES
ACTIVE BEFORE UPDATE POSITION 10
AS
BEGIN
  IF (NEW.TITYPE IN ('AC', 'C1', 'C2', 'C3', 'GO')
      AND NEW.TISYNC IS NOT DISTINCT FROM OLD.TISYNC
      AND (NEW.TIDSC30 IS DISTINCT FROM OLD.TIDSC30 OR NEW.TICID IS DISTINCT FROM OLD.TICID
           OR NEW.TIORDER IS DISTINCT FROM OLD.TIORDER OR NEW.TIDEL IS DISTINCT FROM OLD.TIDEL)) THEN
    NEW.TISYNC = 1;
END^

/*
  Brings the "AC" names in line with ACCOUNTS: one name per account offered to the mobile
  client (number ACID, class ACTYPE, position ACORDERINGRID, the name cut to 30 characters),
  marked deleted when the account is gone or no longer offered. Changed names get TISYNC 1.
*/
CREATE PROCEDURE SYNC_ACCOUNTS_TO_TITLES
AS
  DECLARE VARIABLE id INTEGER;
  DECLARE VARIABLE kind CHAR(1);
  DECLARE VARIABLE name VARCHAR(30);
  DECLARE VARIABLE slot INTEGER;
  DECLARE VARIABLE curr CHAR(3);
  DECLARE VARIABLE gone SMALLINT;
BEGIN
  FOR SELECT ACID, ACTYPE, CAST(SUBSTRING(COALESCE(ACNAME, '') FROM 1 FOR 30) AS VARCHAR(30)), ACORDERINGRID, ACCURR,
             IIF(COALESCE(ACSYNCENABLED, 1) = 1, 0, 1)
        FROM ACCOUNTS
        INTO :id, :kind, :name, :slot, :curr, :gone
  DO
  BEGIN
    IF (EXISTS (SELECT 1 FROM TITLES WHERE TITYPE = 'AC' AND TIID = :id)) THEN
      UPDATE TITLES SET TICID = :kind, TIORDER = :slot, TIDSC30 = :name, TICURR = :curr, TIDEL = :gone, TISYNC = 1
       WHERE TITYPE = 'AC' AND TIID = :id
         AND (TICID IS DISTINCT FROM :kind OR TIORDER IS DISTINCT FROM :slot OR TIDSC30 IS DISTINCT FROM :name
              OR TICURR IS DISTINCT FROM :curr OR COALESCE(TIDEL, 0) <> :gone);
    ELSE IF (gone = 0) THEN
      INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TICURR, TIDEL, TISYS, TISYNC)
      VALUES (:id, 'AC', :kind, :slot, :name, :curr, 0, 0, 1);
  END
  UPDATE TITLES SET TIDEL = 1, TISYNC = 1
   WHERE TITYPE = 'AC' AND COALESCE(TIDEL, 0) = 0
     AND NOT EXISTS (SELECT 1 FROM ACCOUNTS WHERE ACID = TITLES.TIID);
END^

SET TERM ; ^
