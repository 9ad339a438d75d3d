-- Messages of the exports and of the changed-records file.

INSERT INTO DBFOUTEN VALUES ('CREATEFOUT', 'Het bestand @ kon niet worden aangemaakt.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('LEESWYZFT', 'Het gekozen bestand met gewijzigde records bestaat niet.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('NOEXEPATH', 'Kies een andere map dan de programmamap.', 'Fout');
INSERT INTO DBFOUTEN VALUES ('OPENERROR', 'Het bestand @ kon niet worden gelezen.', 'Fout');
