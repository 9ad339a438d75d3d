-- Stored messages, shown by key. Keys are stored in upper case; "@" is
-- replaced by the argument and "|" starts a new line.

CREATE TABLE DBFOUTEN (
  FOUTID VARCHAR(10) NOT NULL,
  FOUTTEKST VARCHAR(1024),
  TITEL VARCHAR(40),
  CONSTRAINT PK_DBFOUTEN PRIMARY KEY (FOUTID)
);

SET TERM ^ ;

CREATE PROCEDURE SP_DBFOUT_ZOEK (VFOUTID VARCHAR(10))
RETURNS (VFOUTTEKST VARCHAR(1024), VTITEL VARCHAR(40))
AS
BEGIN
  VFOUTTEKST = NULL;
  VTITEL = NULL;
  SELECT FOUTTEKST, TITEL FROM DBFOUTEN WHERE FOUTID = UPPER(:VFOUTID) INTO :VFOUTTEKST, :VTITEL;
END^

SET TERM ; ^

INSERT INTO DBFOUTEN VALUES ('BESTAATAL', 'Deze gegevens bestaan al.|Een tweede record met dezelfde sleutel is niet toegestaan.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('GETALFOUT', '"@" is geen geldig getal.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('FLOATFOUT', '"@" is geen geldig decimaal getal.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('DATUMMOET', 'Er moet een datum worden ingevuld.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('DATUMFOUT', '"@" is geen geldige datum.|Typ de datum als dd-mm-jjjj.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('POSTMAX7', 'Een girorekening heeft ten hoogste 7 cijfers.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('FOUTREKNR', 'Een rekeningnummer van 8 cijfers bestaat niet.|Een girorekening heeft ten hoogste 7 cijfers, een bankrekening 9 of 10.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('BANKNRFOUT', 'Dit bankrekeningnummer is onjuist: het voldoet niet aan de elfproef.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('NOTEMPTY', 'Het veld @ moet worden ingevuld.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('HDFOUT', 'Kies een map op een vaste schijf.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('MKDIRFOUT', 'De map @ kon niet worden aangemaakt.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('NOSPACE', 'Er is niet genoeg vrije ruimte op @.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('STACKFOUT', 'Er is geen bewaarde toestand van de gegevensverzameling @.', 'Programmafout');
INSERT INTO DBFOUTEN VALUES ('STACKLEEG', 'Er zijn geen bewaarde toestanden meer (gegevensverzameling @).', 'Programmafout');
INSERT INTO DBFOUTEN VALUES ('REKNRTEKEN', '"@" is geen geldig rekeningnummer.|Typ alleen cijfers, bij een girorekening eventueel met een P ervoor.|Een IBAN kan in dit veld niet worden opgeslagen.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('REKNRLANG', 'Een rekeningnummer heeft ten hoogste 10 cijfers.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('NOTSAVED', 'De wijzigingen zijn niet opgeslagen.', 'Let op');
