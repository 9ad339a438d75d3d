-- Every message the broker hands over from the club's mailbox is kept here as
-- it came, committed before it is read into ONTVANGEN: a message the program
-- cannot read, or that arrives a second time, stays here apart instead of
-- being lost or failing the run.
CREATE GENERATOR GEN_KOLIBRI_POSTBUS_ID;

-- VERWERKING: 0 stored, not yet read; 1 read into ONTVANGEN; 2 a duplicate of
-- a message read before (same VerzoekID and time stamp); 3 unreadable;
-- 4 a member list, not yet read; 5 a member list, read.
CREATE TABLE KOLIBRI_POSTBUS (
  BERICHT_ID INTEGER NOT NULL,
  ONTVANGEN_OP TIMESTAMP NOT NULL,
  BERICHT BLOB SUB_TYPE TEXT,
  VERWERKING SMALLINT DEFAULT 0 NOT NULL,
  VERZOEKID VARCHAR(50),
  OPMERKING VARCHAR(255),
  CONSTRAINT PK_KOLIBRI_POSTBUS PRIMARY KEY (BERICHT_ID)
);

CREATE INDEX IX_KOLIBRI_POSTBUS_VERWERKING ON KOLIBRI_POSTBUS (VERWERKING);

-- Errors of the error list marked as dealt with ("Verwijder fout"). The mark
-- is also put in front of the error code when the code's column can hold it;
-- a federation's code column is often too short for that.
CREATE TABLE KOLIBRI_AFGEHANDELD (
  VERZOEKID VARCHAR(50) NOT NULL,
  DATUMTIJDSTEMPEL TIMESTAMP NOT NULL,
  AFGEHANDELD_OP TIMESTAMP NOT NULL,
  CONSTRAINT PK_KOLIBRI_AFGEHANDELD PRIMARY KEY (VERZOEKID, DATUMTIJDSTEMPEL)
);
