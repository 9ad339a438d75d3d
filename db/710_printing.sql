-- The printing: the column layouts of the built-in bookkeeping lists and the
-- messages of the print jobs.
--
-- A built-in list is the set of SYSLIJST rows of one REPORT name. The first
-- column of the balance and the profit and loss account holds the
-- description, the second the debit and the third the credit amounts; their
-- closing lines rely on that order.

INSERT INTO SYSLIJST VALUES ('BALANS', 1, 45, 'Rekening', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('BALANS', 2, 12, 'Debet', 'Tabel.DEBET', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('BALANS', 3, 12, 'Credit', 'Tabel.KREDIT', 'N', -1, -1, '');

INSERT INTO SYSLIJST VALUES ('VERLIES&WINST REKENING', 1, 45, 'Rekening', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VERLIES&WINST REKENING', 2, 12, 'Debet', 'Tabel.DEBET', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('VERLIES&WINST REKENING', 3, 12, 'Credit', 'Tabel.KREDIT', 'N', -1, -1, '');

INSERT INTO SYSLIJST VALUES ('GROOTBOEK-MUTATIES', 1, 6, 'Rek.nr', 'Tabel.GRBKNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('GROOTBOEK-MUTATIES', 2, 10, 'Datum', 'Tabel.MUTDATUM', 'D', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('GROOTBOEK-MUTATIES', 3, 6, 'Tegen-|rekening', 'Tabel.TGRBKNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('GROOTBOEK-MUTATIES', 4, 30, 'Omschrijving', 'Tabel.MUTOMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('GROOTBOEK-MUTATIES', 5, 8, 'Boekstuk', 'Tabel.BKSTKNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('GROOTBOEK-MUTATIES', 6, 10, 'Debet', 'Tabel.DEBET', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('GROOTBOEK-MUTATIES', 7, 10, 'Credit', 'Tabel.KREDIT', 'N', -1, -1, '');

INSERT INTO SYSLIJST VALUES ('SALDILIJST', 1, 5, 'Groep', 'Tabel.GROEPSCD', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('SALDILIJST', 2, 6, 'Rek.nr', 'Tabel.REKNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('SALDILIJST', 3, 30, 'Omschrijving', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('SALDILIJST', 4, 10, 'Debet', 'Tabel.DEBET', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('SALDILIJST', 5, 10, 'Credit', 'Tabel.KREDIT', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('SALDILIJST', 6, 12, 'Saldo', 'Tabel.SALDO', 'N', 0, -1, '');

INSERT INTO SYSLIJST VALUES ('BTW-OVERZICHT', 1, 4, 'Code', 'Tabel.CODE', 'N', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('BTW-OVERZICHT', 2, 30, 'Omschrijving', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('BTW-OVERZICHT', 3, 6, 'Perc.', 'Tabel.PERC', 'N', 0, -1, '');
INSERT INTO SYSLIJST VALUES ('BTW-OVERZICHT', 4, 10, 'Omzet', 'Tabel.GRONDSLAG', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('BTW-OVERZICHT', 5, 10, 'BTW omzet', 'Tabel.BTW_OMZET', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('BTW-OVERZICHT', 6, 10, 'Voorheffing', 'Tabel.BTW_KOSTEN', 'N', -1, -1, '');

INSERT INTO SYSLIJST VALUES ('VASTE GEGEVENS GROOTBOEK', 1, 6, 'Rek.nr', 'Tabel.REKNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VASTE GEGEVENS GROOTBOEK', 2, 30, 'Omschrijving', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VASTE GEGEVENS GROOTBOEK', 3, 3, 'B/V', 'Tabel.B_V', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VASTE GEGEVENS GROOTBOEK', 4, 5, 'Groep', 'Tabel.GROEPSCD', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('VASTE GEGEVENS GROOTBOEK', 5, 10, 'Debet', 'Tabel.DEBET', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('VASTE GEGEVENS GROOTBOEK', 6, 10, 'Credit', 'Tabel.KREDIT', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('VASTE GEGEVENS GROOTBOEK', 7, 12, 'Saldo', 'Tabel.SALDO', 'N', 0, -1, '');

INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 1, 30, 'Omschrijving', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 2, 10, 'Datum', 'Tabel.DATUM', 'D', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 3, 10, 'Prijs', 'Tabel.PRIJS', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 4, 5, 'Term.', 'Tabel.TERMIJNEN', 'N', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 5, 5, 'Jaar', 'Tabel.JAAR1', 'N', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 6, 10, 'Restwaarde', 'Tabel.RESTWAARDE', 'N', -1, -1, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 7, 6, 'Rek.nr', 'Tabel.AFS_REKNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 8, 6, 'Tegen-|rekening', 'Tabel.TEG_REKNR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 9, 5, 'Term.|nu', 'Tabel.TERM_NU', 'N', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('AFSCHRIJVINGEN', 10, 10, 'Afgeschreven', 'Tabel.TOT_AF', 'N', -1, -1, '');

INSERT INTO SYSLIJST VALUES ('CREDITEURENLIJST', 1, 28, 'Naam', 'Tabel.NAAM', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('CREDITEURENLIJST', 2, 24, 'Plaats', 'Tabel.PLAATS', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('CREDITEURENLIJST', 3, 10, 'Rekening', 'Tabel.BGNUMMER', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('CREDITEURENLIJST', 4, 15, 'Telefoon', 'Tabel.TELEFOON', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('CREDITEURENLIJST', 5, 11, 'Fax', 'Tabel.FAX', 'C', 0, 0, '');

INSERT INTO SYSLIJST VALUES ('CONTRIBUTIEOVERZICHT', 1, 16, 'Soort', 'Tabel.SOORT', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('CONTRIBUTIEOVERZICHT', 2, 20, 'Omschrijving', 'Tabel.OMSCHR', 'C', 0, 0, '');
INSERT INTO SYSLIJST VALUES ('CONTRIBUTIEOVERZICHT', 3, 10, 'Bedrag', 'Tabel.BEDRAG', 'N', 0, -1, '');
INSERT INTO SYSLIJST VALUES ('CONTRIBUTIEOVERZICHT', 4, 10, 'Inschrijfgeld', 'Tabel.INSCHR', 'N', 0, -1, '');

INSERT INTO DBFOUTEN VALUES ('PRINTFOUT', 'Er is een fout opgetreden bij het afdrukken.|@', 'Fout');
