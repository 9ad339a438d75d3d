-- The contribution run and its settings: the payment period of a member,
-- and the conversion of every member's period when the club renames the
-- period letters.

SET TERM ^ ;

CREATE PROCEDURE SP_WIJZIG_BETAALPER (RECORD_ID INTEGER, BETAALPER VARCHAR(1))
AS
BEGIN
  UPDATE LEDEN L SET L.BETAALPER = :BETAALPER WHERE L.RECORD_ID = :RECORD_ID;
END^

-- Every member (current and history) whose BETAALPER stands at position p
-- of OUD gets the letter at position p of NIEUW. One statement reads the old
-- values only, so two letters can change places. Other values stay.
CREATE PROCEDURE SP_BETAALPER_OMZETTEN (OUD VARCHAR(4), NIEUW VARCHAR(4))
RETURNS (AANTAL INTEGER)
AS
BEGIN
  UPDATE LEDEN L SET L.BETAALPER = SUBSTRING(:NIEUW FROM POSITION(L.BETAALPER IN :OUD) FOR 1)
  WHERE CHAR_LENGTH(TRIM(COALESCE(L.BETAALPER, ''))) = 1 AND POSITION(L.BETAALPER IN :OUD) > 0;
  AANTAL = ROW_COUNT;
END^

SET TERM ; ^
