-- Two documents of event 01 (numbers 1 and 3, so that renumbering shows) and
-- one of event 02, with a row in every table and links within event 01 and
-- from event 02 into it.
INSERT INTO Promet (Kljuc, PoslDog, Datum, Znesek, Opis) VALUES
    ('LL0100001', '01', DATE '2026-11-02', 100, 'Račun 1'),
    ('LL0100003', '01', DATE '2026-11-04', 300, 'Račun 3'),
    ('LL0200001', '02', DATE '2026-11-20', 80, 'Dobavnica 1');
INSERT INTO PrometPoz (Kljuc, Poz, PoslDog, Ident, Kolicina, Znesek, Opis) VALUES
    ('LL0100001', 1, '01', 'ART-1', 1, 10, 'Postavka 1'),
    ('LL0100001', 2, '01', 'ART-2', 2, 20, 'Postavka 2'),
    ('LL0100003', 1, '01', 'ART-1', 3, 30, 'Postavka 1'),
    ('LL0200001', 1, '02', 'ART-9', 1, 80, 'Postavka 1');
INSERT INTO SerialNoP (Kljuc, Poz, SerialNo, Datum, Opis) VALUES
    ('LL0100003', 1, 'SN-3', DATE '2026-11-04', 'Serijska številka');
INSERT INTO BlagajnaPoz (Kljuc, Poz, PoslDog, Datum, Znesek, Opis) VALUES
    ('LL0100001', 1, '01', DATE '2026-11-02', 100, 'Plačilo');
INSERT INTO PrometKos (Kljuc, Poz, Ident, PozPod, PoslDog, Kolicina, Opis) VALUES
    ('LL0100003', 1, 'ART-1', 1, '01', 3, 'Kos');
INSERT INTO PrometObr (Kljuc, Datum, PoslDog, Znesek, Opis) VALUES
    ('LL0100001', DATE '2026-11-30', '01', 10, 'Obresti');
INSERT INTO Veza (Kljuc, Poz, VKljuc, VPoz, Tip, PoslDog, VPoslDog, Znesek, Opis) VALUES
    ('LL0100001', 1, 'LL0100003', 1, 'PV', '01', '01', 100, 'Znotraj'),
    ('LL0200001', 1, 'LL0100003', 2, 'PV', '02', '01', 50, 'Z dobavnice');
