-- The seven tables of the business database, as the tool sees them, and the
-- text "+" operator that stands in for the string concatenation of Transact-SQL.
-- Key columns are NOT NULL and carry primary keys, so a duplicate copy fails
-- loudly. Kljuc is wider than the nine characters the business uses, so keys
-- of other lengths can be stored.

CREATE TABLE Promet (
    Kljuc varchar(20) NOT NULL,
    PoslDog varchar(2),
    Datum date,
    Znesek numeric(15, 2),
    Opis varchar(60),
    PRIMARY KEY (Kljuc)
);

CREATE TABLE PrometPoz (
    Kljuc varchar(20) NOT NULL,
    Poz integer NOT NULL,
    PoslDog varchar(2),
    Ident varchar(16),
    Kolicina numeric(15, 3),
    Znesek numeric(15, 2),
    Opis varchar(60),
    PRIMARY KEY (Kljuc, Poz)
);

-- Serial numbers belong to a position; the event code lives on the document.
CREATE TABLE SerialNoP (
    Kljuc varchar(20) NOT NULL,
    Poz integer NOT NULL,
    SerialNo varchar(30) NOT NULL,
    Datum date,
    Opis varchar(60),
    PRIMARY KEY (Kljuc, Poz, SerialNo)
);

CREATE TABLE BlagajnaPoz (
    Kljuc varchar(20) NOT NULL,
    Poz integer NOT NULL,
    PoslDog varchar(2),
    Datum date,
    Znesek numeric(15, 2),
    Opis varchar(60),
    PRIMARY KEY (Kljuc, Poz)
);

CREATE TABLE PrometKos (
    Kljuc varchar(20) NOT NULL,
    Poz integer NOT NULL,
    Ident varchar(16) NOT NULL,
    PozPod integer NOT NULL,
    PoslDog varchar(2),
    Kolicina numeric(15, 3),
    Opis varchar(60),
    PRIMARY KEY (Kljuc, Poz, Ident, PozPod)
);

CREATE TABLE PrometObr (
    Kljuc varchar(20) NOT NULL,
    Datum date NOT NULL,
    PoslDog varchar(2),
    Znesek numeric(15, 2),
    Opis varchar(60),
    PRIMARY KEY (Kljuc, Datum)
);

CREATE TABLE Veza (
    Kljuc varchar(20) NOT NULL,
    Poz integer NOT NULL,
    VKljuc varchar(20) NOT NULL,
    VPoz integer NOT NULL,
    Tip varchar(2) NOT NULL,
    PoslDog varchar(2),
    VPoslDog varchar(2),
    Znesek numeric(15, 2),
    Opis varchar(60),
    PRIMARY KEY (Kljuc, Poz, VKljuc, VPoz, Tip)
);

-- Transact-SQL joins texts with "+"; NULL on either side gives NULL there, and here.
CREATE FUNCTION vorlanik_textcat(text, text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT $1 || $2';

CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = vorlanik_textcat);
