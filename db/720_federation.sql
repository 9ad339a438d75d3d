-- The federation's message schemas, stored element by element by the schema
-- import, and the look-ups of the exchange library. The federation tables
-- BNDLEDEN, TEVERZENDEN and ONTVANGEN are built from these by the import.

CREATE GENERATOR GEN_SCHEMA_ID;
CREATE GENERATOR GEN_HDRINFO_ID;
CREATE GENERATOR GEN_APPINFO_ID;
CREATE GENERATOR GEN_BNDINFO_ID;
CREATE GENERATOR GEN_BSTINFO_ID;
CREATE GENERATOR GEN_ELEMENT_ID;
CREATE GENERATOR GEN_VERZOEK_ID;
CREATE GENERATOR GEN_DOMEIN_ID;
CREATE GENERATOR GEN_BOND_ID;
CREATE GENERATOR GEN_FUNCTIE_ID;
SET GENERATOR GEN_DOMEIN_ID TO 1;

CREATE TABLE "Bond" (
  "BondID" SMALLINT NOT NULL,
  "BondNaam" VARCHAR(50) NOT NULL,
  CONSTRAINT PK_BOND PRIMARY KEY ("BondID"),
  CONSTRAINT UQ_BOND_NAAM UNIQUE ("BondNaam")
);

CREATE TABLE "Functie" (
  "FunctieID" SMALLINT NOT NULL,
  "FunctieNaam" VARCHAR(50) NOT NULL,
  CONSTRAINT PK_FUNCTIE PRIMARY KEY ("FunctieID"),
  CONSTRAINT UQ_FUNCTIE_NAAM UNIQUE ("FunctieNaam")
);

CREATE TABLE "Domein" (
  "DomeinID" SMALLINT NOT NULL,
  "DomeinNaam" VARCHAR(50) NOT NULL,
  CONSTRAINT PK_DOMEIN PRIMARY KEY ("DomeinID")
);

INSERT INTO "Domein" ("DomeinID", "DomeinNaam") VALUES (1, 'Sport');

CREATE TABLE "Schema" (
  "SchemaID" INTEGER NOT NULL,
  "SchemaNaam" VARCHAR(255) NOT NULL,
  "BondID" SMALLINT NOT NULL,
  "FunctieID" SMALLINT NOT NULL,
  "XSDVersie" SMALLINT NOT NULL,
  "HDRVersie" SMALLINT NOT NULL,
  "APPVersie" SMALLINT NOT NULL,
  "BNDVersie" SMALLINT NOT NULL,
  "BSTVersie" SMALLINT NOT NULL,
  "XMLVersion" VARCHAR(10),
  "XMLEncoding" VARCHAR(30),
  "TargetNamespace" VARCHAR(255),
  "xmlns_noc" VARCHAR(255),
  "xmlns" VARCHAR(255),
  "elementFormDefault" VARCHAR(20),
  "attributeFormDefault" VARCHAR(20),
  "version" VARCHAR(30),
  CONSTRAINT PK_SCHEMA PRIMARY KEY ("SchemaID"),
  CONSTRAINT UQ_SCHEMA_NAAM UNIQUE ("SchemaNaam"),
  CONSTRAINT FK_SCHEMA_BOND FOREIGN KEY ("BondID") REFERENCES "Bond" ("BondID"),
  CONSTRAINT FK_SCHEMA_FUNCTIE FOREIGN KEY ("FunctieID") REFERENCES "Functie" ("FunctieID")
);

-- The four blocks of a schema; each belongs to the schema it was read from.
CREATE TABLE "HDRInfo" (
  "HDRInfoID" INTEGER NOT NULL,
  "SchemaID" INTEGER,
  "XSDVersie" SMALLINT,
  "HDRVersie" SMALLINT,
  "HDRDocumentation" VARCHAR(256),
  "minOccurs" SMALLINT,
  "maxOccurs" SMALLINT,
  CONSTRAINT PK_HDRINFO PRIMARY KEY ("HDRInfoID")
);

CREATE TABLE "APPInfo" (
  "APPInfoID" INTEGER NOT NULL,
  "SchemaID" INTEGER,
  "FunctieID" SMALLINT,
  "XSDVersie" SMALLINT,
  "APPVersie" SMALLINT,
  "APPDocumentation" VARCHAR(256),
  "minOccurs" SMALLINT,
  "maxOccurs" SMALLINT,
  CONSTRAINT PK_APPINFO PRIMARY KEY ("APPInfoID")
);

CREATE TABLE "BNDInfo" (
  "BNDInfoID" INTEGER NOT NULL,
  "SchemaID" INTEGER,
  "FunctieID" SMALLINT,
  "BondID" SMALLINT,
  "XSDVersie" SMALLINT,
  "BNDVersie" SMALLINT,
  "BNDDocumentation" VARCHAR(256),
  "minOccurs" SMALLINT,
  "maxOccurs" SMALLINT,
  CONSTRAINT PK_BNDINFO PRIMARY KEY ("BNDInfoID")
);

CREATE TABLE "BSTInfo" (
  "BSTInfoID" INTEGER NOT NULL,
  "SchemaID" INTEGER,
  "XSDVersie" SMALLINT,
  "BSTVersie" SMALLINT,
  "BSTDocumentation" VARCHAR(256),
  "minOccurs" SMALLINT,
  "maxOccurs" SMALLINT,
  CONSTRAINT PK_BSTINFO PRIMARY KEY ("BSTInfoID")
);

CREATE TABLE "HDRContent" (
  "ElementID" INTEGER NOT NULL,
  "HDRInfoID" INTEGER NOT NULL,
  "ElementNaam" VARCHAR(64) NOT NULL,
  "VeldNaam" VARCHAR(64),
  "ElementDocumentation" VARCHAR(256),
  "ElementType" VARCHAR(10),
  "ParentID" INTEGER,
  "minOccurs" SMALLINT,
  "maxOccurs" SMALLINT,
  CONSTRAINT PK_HDRCONTENT PRIMARY KEY ("ElementID")
);

CREATE TABLE "APPContent" (
  "ElementID" INTEGER NOT NULL,
  "APPInfoID" INTEGER NOT NULL,
  "ElementNaam" VARCHAR(64) NOT NULL,
  "VeldNaam" VARCHAR(64),
  "ElementDocumentation" VARCHAR(256),
  "ElementType" VARCHAR(10),
  "ParentID" INTEGER,
  "minOccurs" SMALLINT,
  "maxOccurs" SMALLINT,
  CONSTRAINT PK_APPCONTENT PRIMARY KEY ("ElementID")
);

CREATE TABLE "BNDContent" (
  "ElementID" INTEGER NOT NULL,
  "BNDInfoID" INTEGER NOT NULL,
  "ElementNaam" VARCHAR(64) NOT NULL,
  "VeldNaam" VARCHAR(64),
  "ElementDocumentation" VARCHAR(256),
  "ElementType" VARCHAR(10),
  "ParentID" INTEGER,
  "minOccurs" SMALLINT,
  "maxOccurs" SMALLINT,
  CONSTRAINT PK_BNDCONTENT PRIMARY KEY ("ElementID")
);

CREATE TABLE "BSTContent" (
  "ElementID" INTEGER NOT NULL,
  "BSTInfoID" INTEGER NOT NULL,
  "ElementNaam" VARCHAR(64) NOT NULL,
  "VeldNaam" VARCHAR(64),
  "ElementDocumentation" VARCHAR(256),
  "ElementType" VARCHAR(10),
  "ParentID" INTEGER,
  "minOccurs" SMALLINT,
  "maxOccurs" SMALLINT,
  CONSTRAINT PK_BSTCONTENT PRIMARY KEY ("ElementID")
);

-- The value restrictions of a simple element; -1 where a facet is not given.
CREATE TABLE "Veld" (
  "ElementID" INTEGER NOT NULL,
  "default" VARCHAR(256),
  "fixed" VARCHAR(256),
  "baseType" VARCHAR(30),
  "length" SMALLINT,
  "minLength" SMALLINT,
  "maxLength" SMALLINT,
  "pattern" VARCHAR(1024),
  "enumeration" BLOB SUB_TYPE TEXT,
  "whiteSpace" VARCHAR(20),
  "maxInclusive" VARCHAR(40),
  "maxExclusive" VARCHAR(40),
  "minInclusive" VARCHAR(40),
  "minExclusive" VARCHAR(40),
  "totalDigits" SMALLINT,
  "fractionDigits" SMALLINT,
  CONSTRAINT PK_VELD PRIMARY KEY ("ElementID")
);

CREATE VIEW "V_All_Schema" ("SchemaID", "BondID", "FunctieID", "FunctieNaam", "SchemaNaam", "XSDVersie",
  "HDRVersie", "APPVersie", "BNDVersie", "BSTVersie") AS
  SELECT S."SchemaID", S."BondID", S."FunctieID", F."FunctieNaam", S."SchemaNaam", S."XSDVersie", S."HDRVersie",
         S."APPVersie", S."BNDVersie", S."BSTVersie"
    FROM "Schema" S JOIN "Functie" F ON F."FunctieID" = S."FunctieID";

CREATE VIEW "V_All_APP" ("ElementID", "ParentID", "ElementNaam", "VeldNaam", "ElementType", "baseType",
  "enumeration", "minOccurs", "maxOccurs", "APPminOccurs", "XSDVersie", "FunctieID", "BondID", "APPVersie",
  "SchemaID") AS
  SELECT C."ElementID", C."ParentID", C."ElementNaam", C."VeldNaam", C."ElementType", V."baseType",
         COALESCE(V."enumeration", ''), C."minOccurs", C."maxOccurs", I."minOccurs", S."XSDVersie",
         S."FunctieID", S."BondID", S."APPVersie", S."SchemaID"
    FROM "APPContent" C
    JOIN "APPInfo" I ON I."APPInfoID" = C."APPInfoID"
    JOIN "Schema" S ON S."SchemaID" = I."SchemaID"
    LEFT JOIN "Veld" V ON V."ElementID" = C."ElementID";

CREATE VIEW "V_All_BND" ("ElementID", "ParentID", "ElementNaam", "VeldNaam", "ElementType", "baseType",
  "enumeration", "minOccurs", "maxOccurs", "BNDminOccurs", "XSDVersie", "FunctieID", "BondID", "BNDVersie",
  "SchemaID") AS
  SELECT C."ElementID", C."ParentID", C."ElementNaam", C."VeldNaam", C."ElementType", V."baseType",
         COALESCE(V."enumeration", ''), C."minOccurs", C."maxOccurs", I."minOccurs", S."XSDVersie",
         S."FunctieID", S."BondID", S."BNDVersie", S."SchemaID"
    FROM "BNDContent" C
    JOIN "BNDInfo" I ON I."BNDInfoID" = C."BNDInfoID"
    JOIN "Schema" S ON S."SchemaID" = I."SchemaID"
    LEFT JOIN "Veld" V ON V."ElementID" = C."ElementID";

-- The column definitions the federation tables are built from: one row per
-- value element of a stored schema. "length" is the length facet, else the
-- maxLength facet, else -1.
CREATE VIEW BND_FIELDINFO ("SchemaID", "VeldNaam", "VeldType", "minOccurs", "maxOccurs", "length") AS
  SELECT S."SchemaID", COALESCE(C."VeldNaam", C."ElementNaam"), V."baseType", C."minOccurs", C."maxOccurs",
         CASE WHEN V."length" > 0 THEN V."length" WHEN V."maxLength" > 0 THEN V."maxLength" ELSE -1 END
    FROM "BNDContent" C
    JOIN "BNDInfo" I ON I."BNDInfoID" = C."BNDInfoID"
    JOIN "Schema" S ON S."SchemaID" = I."SchemaID"
    JOIN "Veld" V ON V."ElementID" = C."ElementID";

CREATE VIEW ALL_FIELDINFO ("SchemaID", "VeldNaam", "VeldType", "minOccurs", "maxOccurs", "length") AS
  SELECT I."SchemaID", COALESCE(C."VeldNaam", C."ElementNaam"), V."baseType", C."minOccurs", C."maxOccurs",
         CASE WHEN V."length" > 0 THEN V."length" WHEN V."maxLength" > 0 THEN V."maxLength" ELSE -1 END
    FROM "HDRContent" C JOIN "HDRInfo" I ON I."HDRInfoID" = C."HDRInfoID"
    JOIN "Veld" V ON V."ElementID" = C."ElementID"
  UNION ALL
  SELECT I."SchemaID", COALESCE(C."VeldNaam", C."ElementNaam"), V."baseType", C."minOccurs", C."maxOccurs",
         CASE WHEN V."length" > 0 THEN V."length" WHEN V."maxLength" > 0 THEN V."maxLength" ELSE -1 END
    FROM "APPContent" C JOIN "APPInfo" I ON I."APPInfoID" = C."APPInfoID"
    JOIN "Veld" V ON V."ElementID" = C."ElementID"
  UNION ALL
  SELECT I."SchemaID", COALESCE(C."VeldNaam", C."ElementNaam"), V."baseType", C."minOccurs", C."maxOccurs",
         CASE WHEN V."length" > 0 THEN V."length" WHEN V."maxLength" > 0 THEN V."maxLength" ELSE -1 END
    FROM "BNDContent" C JOIN "BNDInfo" I ON I."BNDInfoID" = C."BNDInfoID"
    JOIN "Veld" V ON V."ElementID" = C."ElementID"
  UNION ALL
  SELECT I."SchemaID", COALESCE(C."VeldNaam", C."ElementNaam"), V."baseType", C."minOccurs", C."maxOccurs",
         CASE WHEN V."length" > 0 THEN V."length" WHEN V."maxLength" > 0 THEN V."maxLength" ELSE -1 END
    FROM "BSTContent" C JOIN "BSTInfo" I ON I."BSTInfoID" = C."BSTInfoID"
    JOIN "Veld" V ON V."ElementID" = C."ElementID";

SET TERM ^ ;

-- A federation or function that is not known yet is added.
CREATE PROCEDURE PR_GetBondID (BONDNAAM VARCHAR(50))
RETURNS (BONDID SMALLINT)
AS
BEGIN
  BONDID = NULL;
  SELECT B."BondID" FROM "Bond" B WHERE B."BondNaam" = :BONDNAAM INTO :BONDID;
  IF (BONDID IS NULL) THEN
  BEGIN
    BONDID = GEN_ID(GEN_BOND_ID, 1);
    INSERT INTO "Bond" ("BondID", "BondNaam") VALUES (:BONDID, :BONDNAAM);
  END
END^

CREATE PROCEDURE PR_GetFunctieID (FUNCTIENAAM VARCHAR(50))
RETURNS (FUNCTIEID SMALLINT)
AS
BEGIN
  FUNCTIEID = NULL;
  SELECT F."FunctieID" FROM "Functie" F WHERE UPPER(F."FunctieNaam") = UPPER(:FUNCTIENAAM) INTO :FUNCTIEID;
  IF (FUNCTIEID IS NULL) THEN
  BEGIN
    FUNCTIEID = GEN_ID(GEN_FUNCTIE_ID, 1);
    INSERT INTO "Functie" ("FunctieID", "FunctieNaam") VALUES (:FUNCTIEID, :FUNCTIENAAM);
  END
END^

-- The newest schema of a function, its versions compared as numbers; all
-- outputs NULL when none is stored.
CREATE PROCEDURE PR_GetSchemaVersie (BONDID SMALLINT, FUNCTIEID SMALLINT)
RETURNS (XSDVERSIE SMALLINT, HDRVERSIE SMALLINT, APPVERSIE SMALLINT, BNDVERSIE SMALLINT, BSTVERSIE SMALLINT)
AS
BEGIN
  SELECT FIRST 1 S."XSDVersie", S."HDRVersie", S."APPVersie", S."BNDVersie", S."BSTVersie"
    FROM "Schema" S
   WHERE S."BondID" = :BONDID AND S."FunctieID" = :FUNCTIEID
   ORDER BY S."XSDVersie" DESC, S."HDRVersie" DESC, S."APPVersie" DESC, S."BNDVersie" DESC, S."BSTVersie" DESC
    INTO :XSDVERSIE, :HDRVERSIE, :APPVERSIE, :BNDVERSIE, :BSTVERSIE;
END^

CREATE PROCEDURE PR_GetVezoekID
RETURNS (VERZOEKID INTEGER)
AS
BEGIN
  VERZOEKID = GEN_ID(GEN_VERZOEK_ID, 1);
END^

CREATE PROCEDURE PR_SchemaExists (SCHEMANAAM VARCHAR(255))
RETURNS ("COUNT" INTEGER)
AS
BEGIN
  SELECT COUNT(*) FROM "Schema" S WHERE UPPER(S."SchemaNaam") = UPPER(:SCHEMANAAM) INTO :"COUNT";
END^

CREATE PROCEDURE PR_GetDomeinID (DOMEINNAAM VARCHAR(50))
RETURNS (DOMEINID SMALLINT)
AS
BEGIN
  SELECT D."DomeinID" FROM "Domein" D WHERE D."DomeinNaam" = :DOMEINNAAM INTO :DOMEINID;
END^

CREATE PROCEDURE PR_Schema_Ins (SCHEMANAAM VARCHAR(255), BONDID SMALLINT, FUNCTIEID SMALLINT,
  XSDVERSIE SMALLINT, HDRVERSIE SMALLINT, APPVERSIE SMALLINT, BNDVERSIE SMALLINT, BSTVERSIE SMALLINT,
  XMLVERSION VARCHAR(10), XMLENCODING VARCHAR(30), TARGETNAMESPACE VARCHAR(255), XMLNS_NOC VARCHAR(255),
  XMLNS VARCHAR(255), ELEMENTFORMDEFAULT VARCHAR(20), ATTRIBUTEFORMDEFAULT VARCHAR(20), VERSION VARCHAR(30))
RETURNS (SCHEMAID_OUT INTEGER)
AS
BEGIN
  SCHEMAID_OUT = GEN_ID(GEN_SCHEMA_ID, 1);
  INSERT INTO "Schema" ("SchemaID", "SchemaNaam", "BondID", "FunctieID", "XSDVersie", "HDRVersie", "APPVersie",
    "BNDVersie", "BSTVersie", "XMLVersion", "XMLEncoding", "TargetNamespace", "xmlns_noc", "xmlns",
    "elementFormDefault", "attributeFormDefault", "version")
  VALUES (:SCHEMAID_OUT, :SCHEMANAAM, :BONDID, :FUNCTIEID, :XSDVERSIE, :HDRVERSIE, :APPVERSIE, :BNDVERSIE,
    :BSTVERSIE, :XMLVERSION, :XMLENCODING, :TARGETNAMESPACE, :XMLNS_NOC, :XMLNS, :ELEMENTFORMDEFAULT,
    :ATTRIBUTEFORMDEFAULT, :VERSION);
END^

-- The block procedures take the schema they belong to as a last parameter.
CREATE PROCEDURE PR_HDRInfo_Ins (XSDVERSIE SMALLINT, HDRVERSIE SMALLINT, HDRDOCUMENTATION VARCHAR(256),
  MINOCCURS SMALLINT, MAXOCCURS SMALLINT, SCHEMAID INTEGER = NULL)
RETURNS (HDRINFOID_OUT INTEGER)
AS
BEGIN
  HDRINFOID_OUT = GEN_ID(GEN_HDRINFO_ID, 1);
  INSERT INTO "HDRInfo" ("HDRInfoID", "SchemaID", "XSDVersie", "HDRVersie", "HDRDocumentation", "minOccurs",
    "maxOccurs")
  VALUES (:HDRINFOID_OUT, :SCHEMAID, :XSDVERSIE, :HDRVERSIE, :HDRDOCUMENTATION, :MINOCCURS, :MAXOCCURS);
END^

CREATE PROCEDURE PR_APPInfo_Ins (FUNCTIEID SMALLINT, XSDVERSIE SMALLINT, APPVERSIE SMALLINT,
  APPDOCUMENTATION VARCHAR(256), MINOCCURS SMALLINT, MAXOCCURS SMALLINT, SCHEMAID INTEGER = NULL)
RETURNS (APPINFOID_OUT INTEGER)
AS
BEGIN
  APPINFOID_OUT = GEN_ID(GEN_APPINFO_ID, 1);
  INSERT INTO "APPInfo" ("APPInfoID", "SchemaID", "FunctieID", "XSDVersie", "APPVersie", "APPDocumentation",
    "minOccurs", "maxOccurs")
  VALUES (:APPINFOID_OUT, :SCHEMAID, :FUNCTIEID, :XSDVERSIE, :APPVERSIE, :APPDOCUMENTATION, :MINOCCURS,
    :MAXOCCURS);
END^

CREATE PROCEDURE PR_BNDInfo_Ins (FUNCTIEID SMALLINT, BONDID SMALLINT, XSDVERSIE SMALLINT, BNDVERSIE SMALLINT,
  BNDDOCUMENTATION VARCHAR(256), MINOCCURS SMALLINT, MAXOCCURS SMALLINT, SCHEMAID INTEGER = NULL)
RETURNS (BNDINFOID_OUT INTEGER)
AS
BEGIN
  BNDINFOID_OUT = GEN_ID(GEN_BNDINFO_ID, 1);
  INSERT INTO "BNDInfo" ("BNDInfoID", "SchemaID", "FunctieID", "BondID", "XSDVersie", "BNDVersie",
    "BNDDocumentation", "minOccurs", "maxOccurs")
  VALUES (:BNDINFOID_OUT, :SCHEMAID, :FUNCTIEID, :BONDID, :XSDVERSIE, :BNDVERSIE, :BNDDOCUMENTATION, :MINOCCURS,
    :MAXOCCURS);
END^

CREATE PROCEDURE PR_BSTInfo_Ins (XSDVERSIE SMALLINT, BSTVERSIE SMALLINT, BSTDOCUMENTATION VARCHAR(256),
  MINOCCURS SMALLINT, MAXOCCURS SMALLINT, SCHEMAID INTEGER = NULL)
RETURNS (BSTINFOID_OUT INTEGER)
AS
BEGIN
  BSTINFOID_OUT = GEN_ID(GEN_BSTINFO_ID, 1);
  INSERT INTO "BSTInfo" ("BSTInfoID", "SchemaID", "XSDVersie", "BSTVersie", "BSTDocumentation", "minOccurs",
    "maxOccurs")
  VALUES (:BSTINFOID_OUT, :SCHEMAID, :XSDVERSIE, :BSTVERSIE, :BSTDOCUMENTATION, :MINOCCURS, :MAXOCCURS);
END^

CREATE PROCEDURE PR_HDRContent_Ins (HDRINFOID INTEGER, ELEMENTNAAM VARCHAR(64), VELDNAAM VARCHAR(64),
  ELEMENTDOCUMENTATION VARCHAR(256), ELEMENTTYPE VARCHAR(10), PARENTID INTEGER, MINOCCURS SMALLINT,
  MAXOCCURS SMALLINT)
RETURNS (ELEMENTID_OUT INTEGER)
AS
BEGIN
  ELEMENTID_OUT = GEN_ID(GEN_ELEMENT_ID, 1);
  INSERT INTO "HDRContent" ("ElementID", "HDRInfoID", "ElementNaam", "VeldNaam", "ElementDocumentation",
    "ElementType", "ParentID", "minOccurs", "maxOccurs")
  VALUES (:ELEMENTID_OUT, :HDRINFOID, :ELEMENTNAAM, :VELDNAAM, :ELEMENTDOCUMENTATION, :ELEMENTTYPE, :PARENTID,
    :MINOCCURS, :MAXOCCURS);
END^

CREATE PROCEDURE PR_APPContent_Ins (APPINFOID INTEGER, ELEMENTNAAM VARCHAR(64), VELDNAAM VARCHAR(64),
  ELEMENTDOCUMENTATION VARCHAR(256), ELEMENTTYPE VARCHAR(10), PARENTID INTEGER, MINOCCURS SMALLINT,
  MAXOCCURS SMALLINT)
RETURNS (ELEMENTID_OUT INTEGER)
AS
BEGIN
  ELEMENTID_OUT = GEN_ID(GEN_ELEMENT_ID, 1);
  INSERT INTO "APPContent" ("ElementID", "APPInfoID", "ElementNaam", "VeldNaam", "ElementDocumentation",
    "ElementType", "ParentID", "minOccurs", "maxOccurs")
  VALUES (:ELEMENTID_OUT, :APPINFOID, :ELEMENTNAAM, :VELDNAAM, :ELEMENTDOCUMENTATION, :ELEMENTTYPE, :PARENTID,
    :MINOCCURS, :MAXOCCURS);
END^

CREATE PROCEDURE PR_BNDContent_Ins (BNDINFOID INTEGER, ELEMENTNAAM VARCHAR(64), VELDNAAM VARCHAR(64),
  ELEMENTDOCUMENTATION VARCHAR(256), ELEMENTTYPE VARCHAR(10), PARENTID INTEGER, MINOCCURS SMALLINT,
  MAXOCCURS SMALLINT)
RETURNS (ELEMENTID_OUT INTEGER)
AS
BEGIN
  ELEMENTID_OUT = GEN_ID(GEN_ELEMENT_ID, 1);
  INSERT INTO "BNDContent" ("ElementID", "BNDInfoID", "ElementNaam", "VeldNaam", "ElementDocumentation",
    "ElementType", "ParentID", "minOccurs", "maxOccurs")
  VALUES (:ELEMENTID_OUT, :BNDINFOID, :ELEMENTNAAM, :VELDNAAM, :ELEMENTDOCUMENTATION, :ELEMENTTYPE, :PARENTID,
    :MINOCCURS, :MAXOCCURS);
END^

CREATE PROCEDURE PR_BSTContent_Ins (BSTINFOID INTEGER, ELEMENTNAAM VARCHAR(64), VELDNAAM VARCHAR(64),
  ELEMENTDOCUMENTATION VARCHAR(256), ELEMENTTYPE VARCHAR(10), PARENTID INTEGER, MINOCCURS SMALLINT,
  MAXOCCURS SMALLINT)
RETURNS (ELEMENTID_OUT INTEGER)
AS
BEGIN
  ELEMENTID_OUT = GEN_ID(GEN_ELEMENT_ID, 1);
  INSERT INTO "BSTContent" ("ElementID", "BSTInfoID", "ElementNaam", "VeldNaam", "ElementDocumentation",
    "ElementType", "ParentID", "minOccurs", "maxOccurs")
  VALUES (:ELEMENTID_OUT, :BSTINFOID, :ELEMENTNAAM, :VELDNAAM, :ELEMENTDOCUMENTATION, :ELEMENTTYPE, :PARENTID,
    :MINOCCURS, :MAXOCCURS);
END^

CREATE PROCEDURE PR_Veld_Ins (ELEMENTID INTEGER, DEFAULTWAARDE VARCHAR(256), FIXEDWAARDE VARCHAR(256),
  BASETYPE VARCHAR(30), LENGTE SMALLINT, MINLENGTH SMALLINT, MAXLENGTH SMALLINT, PATTERN VARCHAR(1024),
  ENUMERATION BLOB SUB_TYPE TEXT, WHITESPACE VARCHAR(20), MAXINCLUSIVE VARCHAR(40), MAXEXCLUSIVE VARCHAR(40),
  MININCLUSIVE VARCHAR(40), MINEXCLUSIVE VARCHAR(40), TOTALDIGITS SMALLINT, FRACTIONDIGITS SMALLINT)
AS
BEGIN
  INSERT INTO "Veld" ("ElementID", "default", "fixed", "baseType", "length", "minLength", "maxLength", "pattern",
    "enumeration", "whiteSpace", "maxInclusive", "maxExclusive", "minInclusive", "minExclusive", "totalDigits",
    "fractionDigits")
  VALUES (:ELEMENTID, :DEFAULTWAARDE, :FIXEDWAARDE, :BASETYPE, :LENGTE, :MINLENGTH, :MAXLENGTH, :PATTERN,
    :ENUMERATION, :WHITESPACE, :MAXINCLUSIVE, :MAXEXCLUSIVE, :MININCLUSIVE, :MINEXCLUSIVE, :TOTALDIGITS,
    :FRACTIONDIGITS);
END^

SET TERM ; ^
