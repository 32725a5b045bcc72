/*
  Tallicor database: loans.

  A loan is a TITLES row of type '15' (TIDSC60 its name, TIORDER its type: 1 mortgage,
  2 auto loan, 3 student loan, 4 other). Its lines in MORTGAGE_TERMS are a first term
  (MTLNTYPE 1), extra payments (2, amount in MTTOTALPAY) and renewals (3). From them
  RECALCULATE_MORTGAGE writes two payment schedules into MORTGAGE_PAYMENTS:

  - scenario 1, the schedule: the lines marked active (MTACTIVE <> 0);
  - scenario 2, the alternative schedule: every line, with a first term marked inactive
    taking the place of the active one (an alternative rate, amount or amortization).

  Payment rows have MPPN 1, 2, ...; MPFY and MPYPN are the year and month of MPDATE;
  MPINTPAY and MPPRIPAY the interest and principal of the payment (cents); MPBALANCE the
  balance left after it. Interest is rounded to cents every period and the last payment takes
  whatever balance is left, so a schedule ends at exactly 0. A renewal continues the remaining
  balance of its own scenario with its own rate, frequency, amortization and payment.

  Summary rows (labels: TITLES type 'MS' with TIID = MPPN):
    -1 payoff date (MPDATE; MPFY, MPYPN its year and month)
    -2 time from the loan's start to the last payment (MPFY years, MPYPN months, MPBALANCE days)
    -3 time from a given day (today) to the last payment, refreshed by RECALCULATE_MORTGAGE_TERM
  The totals (interest, cost, interest saved) are sums of the payment rows.
*/

SET TERM ^ ;

/* Round half to even, to a whole number. */
CREATE FUNCTION LOAN_ROUND_EVEN (X DOUBLE PRECISION)
RETURNS INTEGER
AS
  DECLARE VARIABLE f DOUBLE PRECISION;
BEGIN
  f = FLOOR(X);
  IF (X - f > 0.5) THEN RETURN f + 1;
  IF (X - f < 0.5) THEN RETURN f;
  IF (MOD(CAST(f AS BIGINT), 2) = 0) THEN RETURN f;
  RETURN f + 1;
END^

/* Number of payments of an amortization: 12, 26, 52 or 24 a year by the payment frequency. */
CREATE FUNCTION LOAN_PERIODS (PPF INTEGER, PYEARS INTEGER, PMONTHS INTEGER)
RETURNS INTEGER
AS
  DECLARE VARIABLE y INTEGER;
  DECLARE VARIABLE m INTEGER;
BEGIN
  y = COALESCE(PYEARS, 0);
  m = COALESCE(PMONTHS, 0);
  IF (PPF = 1) THEN RETURN y * 12 + m;
  IF (PPF = 2) THEN RETURN LOAN_ROUND_EVEN(y * 26 + m * 30e0 / 14);
  IF (PPF = 3) THEN RETURN LOAN_ROUND_EVEN(y * 52 + m * 30e0 / 7);
  IF (PPF = 4) THEN RETURN y * 24 + m * 2;
  RETURN 0;
END^

/*
  Interest rate of one payment period, from the yearly rate in percent. Bi-weekly payments
  honour the compounding: 2 bi-weekly (rate / 26), 3 annually ((1 + rate)^(1/26) - 1), any
  other monthly ((1 + rate / 12)^(12/26) - 1). The program suggests its payments from the same
  rates, so that a suggested payment ends the schedule on its last period.
*/
CREATE FUNCTION LOAN_PERIOD_RATE (PPF INTEGER, PCOMPOUNDED INTEGER, PRATE DOUBLE PRECISION)
RETURNS DOUBLE PRECISION
AS
  DECLARE VARIABLE r DOUBLE PRECISION;
BEGIN
  r = COALESCE(PRATE, 0) / 100e0;
  IF (PPF = 1) THEN RETURN r / 12;
  IF (PPF = 2) THEN
  BEGIN
    IF (PCOMPOUNDED = 2) THEN RETURN r / 26;
    IF (PCOMPOUNDED = 3) THEN RETURN POWER(1 + r, 1e0 / 26) - 1;
    RETURN POWER(1 + r / 12, 12e0 / 26) - 1;
  END
  IF (PPF = 3) THEN RETURN r / 52;
  IF (PPF = 4) THEN RETURN r / 24;
  RETURN 0;
END^

/* Date of payment K (1, 2, ...) of a term starting on PSTART: one period after the start, and so on. */
CREATE FUNCTION LOAN_PAYMENT_DATE (PPF INTEGER, PSTART DATE, K INTEGER)
RETURNS DATE
AS
BEGIN
  IF (PPF = 2) THEN RETURN PSTART + 14 * K;
  IF (PPF = 3) THEN RETURN PSTART + 7 * K;
  /* semi-monthly: the 15th day after the start, then a month after the start, and so on */
  IF (PPF = 4) THEN RETURN DATEADD((K / 2) MONTH TO PSTART) + IIF(MOD(K, 2) = 1, 15, 0);
  RETURN DATEADD(K MONTH TO PSTART);
END^

/* Whole years, months and days from PFROM to PTO (zeros when PTO is not after PFROM). */
CREATE PROCEDURE LOAN_DURATION (PFROM DATE, PTO DATE)
RETURNS (YEARS INTEGER, MONTHS INTEGER, DAYS INTEGER)
AS
  DECLARE VARIABLE total INTEGER;
  DECLARE VARIABLE anchor DATE;
BEGIN
  YEARS = 0;
  MONTHS = 0;
  DAYS = 0;
  IF (PFROM IS NULL OR PTO IS NULL OR PTO <= PFROM) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  total = (EXTRACT(YEAR FROM PTO) - EXTRACT(YEAR FROM PFROM)) * 12 + EXTRACT(MONTH FROM PTO) - EXTRACT(MONTH FROM PFROM);
  anchor = DATEADD(total MONTH TO PFROM);
  IF (anchor > PTO) THEN
  BEGIN
    total = total - 1;
    anchor = DATEADD(total MONTH TO PFROM);
  END
  DAYS = PTO - anchor;
  YEARS = total / 12;
  MONTHS = MOD(total, 12);
  SUSPEND;
END^

/*
  The payment rows of one scenario (1 the schedule, 2 the alternative), computed, not stored.
  PLOANTYPE 0 or null reads the loan's type. PEXCLUDE names a line left out (0: none).
  Extra payments reduce the principal of the first payment on or after their date (one dated
  before the first payment goes with the first payment). A term ends at the next renewal, or
  with its last period, whose payment takes the whole remaining balance (a residual value, or
  the cents that rounding left).
*/
CREATE PROCEDURE LOAN_SCHEDULE (PMTID INTEGER, PSC INTEGER, PLOANTYPE INTEGER, PEXCLUDE INTEGER)
RETURNS (MPPN INTEGER, MPFY INTEGER, MPYPN INTEGER, MPDATE DATE, MPINTPAY NUMERIC(18, 2),
         MPPRIPAY NUMERIC(18, 2), MPBALANCE NUMERIC(18, 2))
AS
  DECLARE VARIABLE loan_type INTEGER;
  DECLARE VARIABLE ln INTEGER;
  DECLARE VARIABLE seg_date DATE;
  DECLARE VARIABLE amount NUMERIC(18, 2);
  DECLARE VARIABLE residual NUMERIC(18, 2);
  DECLARE VARIABLE pf INTEGER;
  DECLARE VARIABLE rate DOUBLE PRECISION;
  DECLARE VARIABLE comp INTEGER;
  DECLARE VARIABLE amy INTEGER;
  DECLARE VARIABLE amm INTEGER;
  DECLARE VARIABLE termy INTEGER;
  DECLARE VARIABLE termm INTEGER;
  DECLARE VARIABLE pay NUMERIC(18, 2);
  DECLARE VARIABLE taxincl INTEGER;
  DECLARE VARIABLE tax NUMERIC(18, 2);
  DECLARE VARIABLE next_ln INTEGER;
  DECLARE VARIABLE next_date DATE;
  DECLARE VARIABLE n INTEGER;
  DECLARE VARIABLE r DOUBLE PRECISION;
  DECLARE VARIABLE v DOUBLE PRECISION;
  DECLARE VARIABLE k INTEGER;
  DECLARE VARIABLE d DATE;
  DECLARE VARIABLE prev_date DATE;
  DECLARE VARIABLE extra NUMERIC(18, 2);
  DECLARE VARIABLE bal NUMERIC(18, 2);
  DECLARE VARIABLE has_next SMALLINT;
  DECLARE VARIABLE next_extra DATE;
BEGIN
  loan_type = PLOANTYPE;
  IF (COALESCE(loan_type, 0) = 0) THEN
    SELECT TIORDER FROM TITLES WHERE TITYPE = '15' AND TIID = :PMTID INTO loan_type;
  loan_type = COALESCE(loan_type, 1);
  PEXCLUDE = COALESCE(PEXCLUDE, 0);

  /* The first term of the scenario: the active one; the alternative prefers an inactive one. */
  ln = NULL;
  SELECT FIRST 1 MTLNID FROM MORTGAGE_TERMS
  WHERE MTID = :PMTID AND MTLNTYPE = 1 AND MTLNID <> :PEXCLUDE AND MTDATE IS NOT NULL
    AND (:PSC = 2 OR COALESCE(MTACTIVE, 1) <> 0)
  ORDER BY IIF(:PSC = 2 AND COALESCE(MTACTIVE, 1) = 0, 0, 1), MTDATE, MTLNID
  INTO ln;
  IF (ln IS NULL) THEN EXIT;

  SELECT MTBALANCE FROM MORTGAGE_TERMS WHERE MTID = :PMTID AND MTLNID = :ln INTO bal;
  bal = COALESCE(bal, 0);
  MPPN = 0;
  prev_date = NULL;
  /* The date of the first extra payment still to come: the sums below run only when one is due. */
  next_extra = NULL;
  SELECT MIN(MTDATE) FROM MORTGAGE_TERMS
  WHERE MTID = :PMTID AND MTLNTYPE = 2 AND MTLNID <> :PEXCLUDE AND (:PSC = 2 OR COALESCE(MTACTIVE, 1) <> 0)
  INTO next_extra;

  WHILE (ln IS NOT NULL AND bal > 0) DO
  BEGIN
    SELECT MTDATE, MTBALANCEEND, COALESCE(MTPF, 1), MTRATE, COALESCE(MTCOMPOUNDED, 1), MTAMY, MTAMM,
           MTTERMY, MTTERMM, MTTOTALPAY, COALESCE(MTTAXINCL, 0), COALESCE(MTTAXPAY, 0)
    FROM MORTGAGE_TERMS WHERE MTID = :PMTID AND MTLNID = :ln
    INTO seg_date, residual, pf, rate, comp, amy, amm, termy, termm, pay, taxincl, tax;

    /* The renewal that ends this term, if any. */
    next_ln = NULL;
    next_date = NULL;
    SELECT FIRST 1 MTLNID, MTDATE FROM MORTGAGE_TERMS
    WHERE MTID = :PMTID AND MTLNTYPE = 3 AND MTLNID <> :PEXCLUDE AND MTDATE IS NOT NULL
      AND (MTDATE > :seg_date OR (MTDATE = :seg_date AND MTLNID > :ln))
      AND (:PSC = 2 OR COALESCE(MTACTIVE, 1) <> 0)
    ORDER BY MTDATE, MTLNID
    INTO next_ln, next_date;
    has_next = IIF(next_ln IS NULL, 0, 1);

    /* Amortization, or the term when no amortization is given. */
    IF (amy IS NULL AND amm IS NULL) THEN
      n = LOAN_PERIODS(pf, termy, termm);
    ELSE
      n = LOAN_PERIODS(pf, amy, amm);
    n = MINVALUE(n, LOAN_PERIODS(pf, 100, 0));
    r = LOAN_PERIOD_RATE(pf, comp, rate);
    residual = IIF(loan_type IN (2, 4), COALESCE(residual, 0), 0);
    IF (residual > bal) THEN residual = bal;
    pay = COALESCE(pay, 0) - IIF(loan_type = 1 AND taxincl <> 0, tax, 0);
    IF (n > 0 AND pay <= 0) THEN
    BEGIN
      /* No payment given: the one that leaves exactly the residual value after n periods. */
      IF (r = 0) THEN
        pay = (bal - residual) / n;
      ELSE
      BEGIN
        v = POWER(1 + r, -n);
        pay = ROUND((bal - residual * v) * r / (1 - v), 2);
      END
    END

    k = 1;
    WHILE (k <= n AND bal > 0) DO
    BEGIN
      d = LOAN_PAYMENT_DATE(pf, seg_date, k);
      IF (has_next = 1 AND d > next_date) THEN LEAVE;
      extra = 0;
      IF (next_extra IS NOT NULL AND next_extra <= d) THEN
      BEGIN
        SELECT COALESCE(SUM(MTTOTALPAY), 0) FROM MORTGAGE_TERMS
        WHERE MTID = :PMTID AND MTLNTYPE = 2 AND MTLNID <> :PEXCLUDE AND MTDATE <= :d
          AND (:prev_date IS NULL OR MTDATE > :prev_date)
          AND (:PSC = 2 OR COALESCE(MTACTIVE, 1) <> 0)
        INTO extra;
        next_extra = NULL;
        SELECT MIN(MTDATE) FROM MORTGAGE_TERMS
        WHERE MTID = :PMTID AND MTLNTYPE = 2 AND MTLNID <> :PEXCLUDE AND MTDATE > :d
          AND (:PSC = 2 OR COALESCE(MTACTIVE, 1) <> 0)
        INTO next_extra;
      END
      MPINTPAY = ROUND(bal * r, 2);
      MPPRIPAY = pay - MPINTPAY + extra;
      IF (k = n OR MPPRIPAY >= bal) THEN MPPRIPAY = bal;
      bal = bal - MPPRIPAY;
      MPPN = MPPN + 1;
      MPDATE = d;
      MPFY = EXTRACT(YEAR FROM d);
      MPYPN = EXTRACT(MONTH FROM d);
      MPBALANCE = bal;
      SUSPEND;
      prev_date = d;
      k = k + 1;
    END
    ln = next_ln;
  END
END^

/* The loan's remaining balance at a date in the schedule, leaving out one line (0: none). */
CREATE PROCEDURE LOAN_BALANCE_AT (PMTID INTEGER, PDATE DATE, PEXCLUDE INTEGER)
RETURNS (BALANCE NUMERIC(18, 2))
AS
BEGIN
  BALANCE = NULL;
  SELECT FIRST 1 MPBALANCE FROM LOAN_SCHEDULE(:PMTID, 1, 0, :PEXCLUDE)
  WHERE MPDATE <= :PDATE ORDER BY MPPN DESC
  INTO BALANCE;
  /* Before the first payment: the amount of the first term, once it has started. */
  IF (BALANCE IS NULL) THEN
    SELECT FIRST 1 MTBALANCE FROM MORTGAGE_TERMS
    WHERE MTID = :PMTID AND MTLNTYPE = 1 AND COALESCE(MTACTIVE, 1) <> 0 AND MTLNID <> :PEXCLUDE
      AND MTDATE <= :PDATE
    ORDER BY MTDATE, MTLNID
    INTO BALANCE;
  BALANCE = COALESCE(BALANCE, 0);
  SUSPEND;
END^

/*
  For a renewal line PLNID (0: none) dated PDATE: the loan's remaining balance at PDATE in the
  schedule without that line, and the end date of the term in force before it (the latest
  active first term or renewal dated on or before PDATE, other than the line, plus its term).
  Zero and null when there is nothing before.
*/
CREATE PROCEDURE SELECT_MT_PRIOR_BALANCE (PID INTEGER, PDATE DATE, PLNID INTEGER)
RETURNS (PRIORBALANCE NUMERIC(18, 2), PRIORDATEEND DATE)
AS
  DECLARE VARIABLE start_date DATE;
  DECLARE VARIABLE months INTEGER;
BEGIN
  PLNID = COALESCE(PLNID, 0);
  PRIORDATEEND = NULL;
  start_date = NULL;
  SELECT FIRST 1 MTDATE, COALESCE(MTTERMY, 0) * 12 + COALESCE(MTTERMM, 0) FROM MORTGAGE_TERMS
  WHERE MTID = :PID AND MTLNTYPE IN (1, 3) AND COALESCE(MTACTIVE, 1) <> 0 AND MTLNID <> :PLNID
    AND MTDATE <= :PDATE
  ORDER BY MTDATE DESC, MTLNID DESC
  INTO start_date, months;
  IF (start_date IS NOT NULL AND months > 0) THEN
    PRIORDATEEND = DATEADD(months MONTH TO start_date);
  SELECT BALANCE FROM LOAN_BALANCE_AT(:PID, :PDATE, :PLNID) INTO PRIORBALANCE;
  SUSPEND;
END^

/* Summary row -3 of a scenario: the time from PDATESTART to the payoff date. */
CREATE PROCEDURE RECALCULATE_MORTGAGE_TERM (PDATESTART DATE, PUPDATEMPID INTEGER, PUPDATEMPSC INTEGER,
                                            PUPDATEMPPN INTEGER)
AS
  DECLARE VARIABLE payoff DATE;
  DECLARE VARIABLE y INTEGER;
  DECLARE VARIABLE m INTEGER;
  DECLARE VARIABLE dd INTEGER;
BEGIN
  IF (COALESCE(PUPDATEMPPN, -3) <> -3) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'Only the time remaining (-3) is refreshed by date.';
  payoff = NULL;
  SELECT MAX(MPDATE) FROM MORTGAGE_PAYMENTS WHERE MPID = :PUPDATEMPID AND MPSC = :PUPDATEMPSC AND MPPN > 0
  INTO payoff;
  y = NULL;
  m = NULL;
  dd = NULL;
  IF (payoff IS NOT NULL) THEN
    SELECT YEARS, MONTHS, DAYS FROM LOAN_DURATION(COALESCE(:PDATESTART, CURRENT_DATE), :payoff) INTO y, m, dd;
  UPDATE OR INSERT INTO MORTGAGE_PAYMENTS (MPID, MPSC, MPPN, MPFY, MPYPN, MPDATE, MPINTPAY, MPPRIPAY, MPBALANCE)
  VALUES (:PUPDATEMPID, :PUPDATEMPSC, -3, :y, :m, :PDATESTART, NULL, NULL, :dd)
  MATCHING (MPID, MPSC, MPPN);
END^

/*
  Regenerates the payment rows and the summary of scenario PMPSC (0: both) from the loan's
  lines. The schedule (scenario 1) also writes each active renewal's starting balance into
  its loan amount, so that the line shows the balance it continues.
*/
CREATE PROCEDURE RECALCULATE_MORTGAGE (PMTID INTEGER, PMPSC INTEGER, PLOANTYPE INTEGER)
AS
  DECLARE VARIABLE sc INTEGER;
  DECLARE VARIABLE start_date DATE;
  DECLARE VARIABLE payoff DATE;
  DECLARE VARIABLE y INTEGER;
  DECLARE VARIABLE m INTEGER;
  DECLARE VARIABLE dd INTEGER;
  DECLARE VARIABLE ln INTEGER;
  DECLARE VARIABLE ln_date DATE;
  DECLARE VARIABLE bal NUMERIC(18, 2);
BEGIN
  IF (COALESCE(PMPSC, 0) NOT IN (0, 1, 2)) THEN
    EXCEPTION TALLICOR_BAD_ARGUMENT 'A loan has the schedules 1 and 2 (0 recalculates both).';
  sc = 1;
  WHILE (sc <= 2) DO
  BEGIN
    IF (COALESCE(PMPSC, 0) IN (0, sc)) THEN
    BEGIN
      DELETE FROM MORTGAGE_PAYMENTS WHERE MPID = :PMTID AND MPSC = :sc;
      INSERT INTO MORTGAGE_PAYMENTS (MPID, MPSC, MPPN, MPFY, MPYPN, MPDATE, MPINTPAY, MPPRIPAY, MPBALANCE)
      SELECT :PMTID, :sc, MPPN, MPFY, MPYPN, MPDATE, MPINTPAY, MPPRIPAY, MPBALANCE
      FROM LOAN_SCHEDULE(:PMTID, :sc, :PLOANTYPE, 0);

      payoff = NULL;
      SELECT MAX(MPDATE) FROM MORTGAGE_PAYMENTS WHERE MPID = :PMTID AND MPSC = :sc AND MPPN > 0 INTO payoff;
      start_date = NULL;
      SELECT FIRST 1 MTDATE FROM MORTGAGE_TERMS
      WHERE MTID = :PMTID AND MTLNTYPE = 1 AND MTDATE IS NOT NULL AND (:sc = 2 OR COALESCE(MTACTIVE, 1) <> 0)
      ORDER BY IIF(:sc = 2 AND COALESCE(MTACTIVE, 1) = 0, 0, 1), MTDATE, MTLNID
      INTO start_date;
      y = NULL;
      m = NULL;
      dd = NULL;
      IF (payoff IS NOT NULL) THEN
        SELECT YEARS, MONTHS, DAYS FROM LOAN_DURATION(:start_date, :payoff) INTO y, m, dd;

      INSERT INTO MORTGAGE_PAYMENTS (MPID, MPSC, MPPN, MPFY, MPYPN, MPDATE, MPBALANCE)
      VALUES (:PMTID, :sc, -1, EXTRACT(YEAR FROM :payoff), EXTRACT(MONTH FROM :payoff), :payoff, NULL);
      INSERT INTO MORTGAGE_PAYMENTS (MPID, MPSC, MPPN, MPFY, MPYPN, MPDATE, MPBALANCE)
      VALUES (:PMTID, :sc, -2, :y, :m, :payoff, :dd);
      EXECUTE PROCEDURE RECALCULATE_MORTGAGE_TERM(CURRENT_DATE, :PMTID, :sc, -3);

      IF (sc = 1) THEN
        FOR SELECT MTLNID, MTDATE FROM MORTGAGE_TERMS
            WHERE MTID = :PMTID AND MTLNTYPE = 3 AND COALESCE(MTACTIVE, 1) <> 0 AND MTDATE IS NOT NULL
            INTO ln, ln_date
        DO
        BEGIN
          SELECT BALANCE FROM LOAN_BALANCE_AT(:PMTID, :ln_date, :ln) INTO bal;
          UPDATE MORTGAGE_TERMS SET MTBALANCE = :bal
          WHERE MTID = :PMTID AND MTLNID = :ln AND MTBALANCE IS DISTINCT FROM :bal;
        END
    END
    sc = sc + 1;
  END
END^

/* A new loan: a mortgage named "New", numbered after every loan there ever was. */
CREATE PROCEDURE INSERT_MORTGAGE
RETURNS (PTIID INTEGER)
AS
BEGIN
  INSERT INTO TITLES (TITYPE, TIORDER, TIDSC30, TIDSC60, TISYS)
  VALUES ('15', 1, 'New', 'New', 0)
  RETURNING TIID INTO PTIID;
END^

/* A loan goes with its lines and both schedules. */
CREATE TRIGGER TITLES_AD_LOAN FOR TITLES
ACTIVE AFTER DELETE POSITION 10
AS
BEGIN
  IF (OLD.TITYPE = '15') THEN
  BEGIN
    DELETE FROM MORTGAGE_PAYMENTS WHERE MPID = OLD.TIID;
    DELETE FROM MORTGAGE_TERMS WHERE MTID = OLD.TIID;
  END
END^

SET TERM ; ^

COMMIT;
