-- Messages of the collection file (ClieOp03) and of booking the collections.
-- The records of a file are built in memory, so no work table is needed; the
-- counters are system variables of category "Clieop".

UPDATE OR INSERT INTO DBFOUTEN (FOUTID, FOUTTEKST, TITEL)
  VALUES ('GEENPOSTEN', 'Er zijn geen posten met een bedrag groter dan 0; er is geen bestand gemaakt.', 'Melding')
  MATCHING (FOUTID);
UPDATE OR INSERT INTO DBFOUTEN (FOUTID, FOUTTEKST, TITEL)
  VALUES ('NOREKNRINC', 'Het rekeningnummer voor incasso''s van de vereniging ontbreekt.|Vul het in bij Diverse instellingen, Verenigingsgegevens.', 'Fout')
  MATCHING (FOUTID);
