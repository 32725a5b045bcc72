/* Tallicor database: generators. */

/* keys of TRANSACTIONS; the statement import names GEN_TRANSACTIONS_ID, the triggers keep both past every stored key */
CREATE SEQUENCE GEN_TRID;
CREATE SEQUENCE GEN_TRANSACTIONS_ID;
/* keys of ACCOUNTS */
CREATE SEQUENCE GEN_ACID;
/* STATEMENT_MAPPING.CMID */
CREATE SEQUENCE GEN_STATEMENT_MAPPING_ID;

COMMIT;
