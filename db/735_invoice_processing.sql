-- Invoice processing: the payment references handed out for acceptgiro
-- cards and the lists printed after a run.

SET TERM ^ ;

-- Claims the references VEERSTE .. VEERSTE + VAANTAL - 1 for one run, in the
-- caller's transaction. VBEZET is the first of them that a live invoice
-- already holds (nothing is claimed then), else 0 and "Contributie"/
-- "LastKenmerk" moves to the number after the last. Writing the counter
-- locks its row, so a second workstation that claims numbers at the same
-- time waits for this run and then sees its references; the unique key on
-- KENMERK.BETKENMERK guards the rest.
CREATE PROCEDURE SP_KENMERK_RESERVEER (VEERSTE INTEGER, VAANTAL INTEGER)
RETURNS (VBEZET INTEGER)
AS
DECLARE VARIABLE N INTEGER;
BEGIN
  VBEZET = 0;
  EXECUTE PROCEDURE SP_INSTELLINGEN_UPD('Contributie', 'LastKenmerk', CAST(:VEERSTE + :VAANTAL AS VARCHAR(20)));
  N = VEERSTE;
  WHILE (N < VEERSTE + VAANTAL) DO
  BEGIN
    IF (EXISTS (SELECT 1 FROM KENMERK WHERE BETKENMERK = CAST(:N AS VARCHAR(16)))) THEN
    BEGIN
      VBEZET = N;
      EXIT;
    END
    N = N + 1;
  END
END^

SET TERM ; ^

INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST ACCEPTGIRO''S', 1, 10, 'Lidnr', 'Tabel.LIDNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST ACCEPTGIRO''S', 2, 30, 'Naam', 'Tabel.SORTEERNAAM', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST ACCEPTGIRO''S', 3, 13, 'Omschrijving', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST ACCEPTGIRO''S', 4, 8, 'Kenmerk', 'Tabel.KENMERK', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST ACCEPTGIRO''S', 5, 2, 'Vrw', 'Tabel.VERWERKT', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST ACCEPTGIRO''S', 6, 10, 'Bedrag', 'Tabel.BEDRAG', 'N', -1, -1, '');

INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST INCASSO', 1, 10, 'Lidnr', 'Tabel.LIDNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST INCASSO', 2, 30, 'Naam', 'Tabel.SORTEERNAAM', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST INCASSO', 3, 10, 'Rekening', 'Tabel.BGNUMMER', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST INCASSO', 4, 13, 'Omschrijving', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST INCASSO', 5, 10, 'Bedrag', 'Tabel.BEDRAG', 'N', -1, -1, '');

INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST KWITANTIES', 1, 10, 'Lidnr', 'Tabel.LIDNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST KWITANTIES', 2, 30, 'Naam', 'Tabel.SORTEERNAAM', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST KWITANTIES', 3, 13, 'Omschrijving', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST KWITANTIES', 4, 2, 'Vrw', 'Tabel.VERWERKT', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERWERKINGSLIJST KWITANTIES', 5, 10, 'Bedrag', 'Tabel.BEDRAG', 'N', -1, -1, '');

UPDATE OR INSERT INTO DBFOUTEN (FOUTID, FOUTTEKST, TITEL)
  VALUES ('NODONREKNR', 'Er is geen rekeningnummer voor donaties ingesteld.|Stel het in bij de standaard rekeningnummers.', 'Fout') MATCHING (FOUTID);
UPDATE OR INSERT INTO DBFOUTEN (FOUTID, FOUTTEKST, TITEL)
  VALUES ('NOREKNRINC', 'Er is geen incassorekening van de vereniging ingesteld.|Vul deze in bij de verenigingsgegevens.', 'Fout') MATCHING (FOUTID);
UPDATE OR INSERT INTO DBFOUTEN (FOUTID, FOUTTEKST, TITEL)
  VALUES ('NOTADELFT', 'De nota kon niet worden verwijderd.', 'Fout') MATCHING (FOUTID);
UPDATE OR INSERT INTO DBFOUTEN (FOUTID, FOUTTEKST, TITEL)
  VALUES ('PAYFAILED', 'De betaling kon niet worden geboekt.', 'Fout') MATCHING (FOUTID);
UPDATE OR INSERT INTO DBFOUTEN (FOUTID, FOUTTEKST, TITEL)
  VALUES ('NOTPAID', 'Op deze nota is niets betaald; er valt niets te storneren.', 'Let op') MATCHING (FOUTID);
