/*
  Tallicor database: domains and exceptions.

  The scripts of this folder are run in file-name order against a new database
  (dialect 3, default character set WIN1252, page size 16384). They build the
  shipped "Tallicor.mdb".
*/

CREATE DOMAIN D_ID AS INTEGER;
CREATE DOMAIN D_FLAG AS SMALLINT DEFAULT 0;
CREATE DOMAIN D_AMOUNT AS DOUBLE PRECISION DEFAULT 0;
CREATE DOMAIN D_MONEY AS NUMERIC(18, 2);
CREATE DOMAIN D_CURRENCY AS CHAR(3);
CREATE DOMAIN D_DSC30 AS VARCHAR(30);
CREATE DOMAIN D_DSC60 AS VARCHAR(60);
CREATE DOMAIN D_PATH AS VARCHAR(1024);

/* Messages the program recognises: the exception name for the first four, the text for the last. */
CREATE EXCEPTION ACCOUNT_NUMBER_LIMIT 'Tallicor supports only 30 accounts of each type.';
CREATE EXCEPTION CURRENCY_DEF_RATES 'CURRENCY_DEF_RATES.';
CREATE EXCEPTION NODELETE_OTHER 'Budget "Other" cannot be deleted.';
CREATE EXCEPTION NODELETE_CAUSE_CASHFLOW 'Transactions still use this budget category.';
CREATE EXCEPTION CURRENCY_NOT_UNIQUE 'Currencies must be unique.';

/* An account keeps its kind; its slot changes only through the account moves (which renumber the amount columns). */
CREATE EXCEPTION ACCOUNT_SLOT_FIXED 'An account keeps its kind, and its order changes only by moving the account up or down.';

/* Internal checks of the procedures (bad arguments); the text is replaced at the raise. */
CREATE EXCEPTION TALLICOR_BAD_ARGUMENT 'Invalid argument.';

COMMIT;
