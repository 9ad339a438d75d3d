-- SEPA: the IBAN and BIC of members and account holders beside the old
-- account number (which the ClieOp03 files keep using), and the direct-debit
-- mandate of every member. The club's own IBAN, BIC and creditor identifier
-- are system variables in category "SEPA".

ALTER TABLE LEDEN ADD IBAN VARCHAR(34);
ALTER TABLE LEDEN ADD BIC VARCHAR(11);

-- An account holder's IBAN, for the conversion list of its old number.
ALTER TABLE TENAAM ADD IBAN VARCHAR(34);
ALTER TABLE TENAAM ADD BIC VARCHAR(11);

-- The member list, the forms and the exchange export know the new columns
-- (not chosen until the club chooses them).
INSERT INTO INSTELKOLOM (VELDNAAM, VELDNUMMER, OPLIJST, SORTLIJST, OPFORMULIER, SORTFORMULIER, VOOREXPORT,
                         SORTEXPORT)
  SELECT TRIM(F.RDB$FIELD_NAME), F.RDB$FIELD_POSITION + 1, 0, F.RDB$FIELD_POSITION + 1, 0,
         F.RDB$FIELD_POSITION + 1, 0, F.RDB$FIELD_POSITION + 1
    FROM RDB$RELATION_FIELDS F
   WHERE F.RDB$RELATION_NAME = 'LEDEN' AND TRIM(F.RDB$FIELD_NAME) IN ('IBAN', 'BIC')
     AND NOT EXISTS (SELECT 1 FROM INSTELKOLOM K WHERE K.VELDNAAM = TRIM(F.RDB$FIELD_NAME));

-- A member's mandate. KENMERK is the mandate reference: unique, and never
-- changed once given (the bank knows the mandate by it), so it does not
-- follow a later change of the member number. VOLGORDE is the sequence
-- type of the next collection: FRST until a production collection has been
-- booked, then RCUR, and FRST again when the member's IBAN changes.
CREATE TABLE MANDAAT (
  RECORD_ID INTEGER NOT NULL,
  KENMERK VARCHAR(35) NOT NULL,
  ONDERTEKEND DATE,
  VOLGORDE VARCHAR(4) DEFAULT 'FRST' NOT NULL,
  CONSTRAINT PK_MANDAAT PRIMARY KEY (RECORD_ID),
  CONSTRAINT UQ_MANDAAT_KENMERK UNIQUE (KENMERK),
  CONSTRAINT FK_MANDAAT_LEDEN FOREIGN KEY (RECORD_ID) REFERENCES LEDEN (RECORD_ID) ON DELETE CASCADE,
  CONSTRAINT CK_MANDAAT_VOLGORDE CHECK (VOLGORDE IN ('FRST', 'RCUR'))
);

CREATE VIEW V_MANDAAT (RECORD_ID, KENMERK, ONDERTEKEND, VOLGORDE) AS
  SELECT RECORD_ID, KENMERK, ONDERTEKEND, VOLGORDE FROM MANDAAT;

SET TERM ^ ;

-- The default reference of a new mandate: "LID" and the member number; a
-- number that an earlier member's mandate already carries gets "-2", "-3" ...
CREATE PROCEDURE SP_MANDAAT_KENMERK (LIDNR VARCHAR(10))
RETURNS (KENMERK VARCHAR(35))
AS
DECLARE VARIABLE BASIS VARCHAR(35);
DECLARE VARIABLE VOLGNR INTEGER = 1;
BEGIN
  BASIS = 'LID' || REPLACE(TRIM(COALESCE(LIDNR, '')), ' ', '-');
  KENMERK = BASIS;
  WHILE (EXISTS (SELECT 1 FROM MANDAAT M WHERE M.KENMERK = :KENMERK)) DO
  BEGIN
    VOLGNR = VOLGNR + 1;
    KENMERK = BASIS || '-' || VOLGNR;
  END
  SUSPEND;
END^

-- Every member has a mandate from the start, signed on the join date
-- unless the club records another date.
CREATE TRIGGER TR_LEDEN_MANDAAT FOR LEDEN AFTER INSERT POSITION 10
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM MANDAAT WHERE RECORD_ID = NEW.RECORD_ID)) THEN
    INSERT INTO MANDAAT (RECORD_ID, KENMERK, ONDERTEKEND, VOLGORDE)
    SELECT NEW.RECORD_ID, KENMERK, NEW.LID_SINDS, 'FRST' FROM SP_MANDAAT_KENMERK(NEW.LIDNR);
END^

-- Another account means a first collection again, however the IBAN was
-- changed (the member card, the IBAN import, a bulk change).
CREATE TRIGGER TR_LEDEN_IBAN_VOLGORDE FOR LEDEN AFTER UPDATE POSITION 10
AS
BEGIN
  IF (COALESCE(TRIM(NEW.IBAN), '') <> COALESCE(TRIM(OLD.IBAN), '')) THEN
    UPDATE MANDAAT SET VOLGORDE = 'FRST' WHERE RECORD_ID = NEW.RECORD_ID;
END^

-- Members that were there before mandates existed get one now, signed on
-- their join date.
EXECUTE BLOCK
AS
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE NUMMER VARCHAR(10);
DECLARE VARIABLE SINDS DATE;
BEGIN
  FOR SELECT L.RECORD_ID, L.LIDNR, L.LID_SINDS FROM LEDEN L
      WHERE NOT EXISTS (SELECT 1 FROM MANDAAT M WHERE M.RECORD_ID = L.RECORD_ID)
      ORDER BY L.HISTORIE, L.RECORD_ID
      INTO :ID, :NUMMER, :SINDS DO
    INSERT INTO MANDAAT (RECORD_ID, KENMERK, ONDERTEKEND, VOLGORDE)
    SELECT :ID, KENMERK, :SINDS, 'FRST' FROM SP_MANDAAT_KENMERK(:NUMMER);
END^

SET TERM ; ^
