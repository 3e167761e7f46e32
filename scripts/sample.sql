-- Sample business events for the demo: event 01 with five documents, event 02
-- with two, and links between them.
INSERT INTO Promet (Kljuc, PoslDog, Datum, Znesek, Opis)
SELECT 'LL01' || lpad(n::text, 5, '0'), '01', DATE '2026-11-01' + n, 100 * n,
       'Račun št. ' || n
FROM generate_series(1, 5) AS n;

INSERT INTO Promet (Kljuc, PoslDog, Datum, Znesek, Opis) VALUES
    ('LL0200001', '02', DATE '2026-11-20', 80, 'Dobavnica 1'),
    ('LL0200002', '02', DATE '2026-11-21', 95, 'Dobavnica 2');

INSERT INTO PrometPoz (Kljuc, Poz, PoslDog, Ident, Kolicina, Znesek, Opis)
SELECT Kljuc, p, PoslDog, 'ART-' || p, p * 1.5, p * 10, 'Postavka ' || p
FROM Promet CROSS JOIN generate_series(1, 3) AS p;

INSERT INTO SerialNoP (Kljuc, Poz, SerialNo, Datum, Opis)
SELECT Kljuc, 1, 'SN-' || Kljuc, Datum, 'Serijska številka'
FROM Promet;

INSERT INTO BlagajnaPoz (Kljuc, Poz, PoslDog, Datum, Znesek, Opis)
SELECT Kljuc, 1, PoslDog, Datum, Znesek, 'Plačilo'
FROM Promet;

INSERT INTO PrometKos (Kljuc, Poz, Ident, PozPod, PoslDog, Kolicina, Opis)
SELECT Kljuc, 1, 'ART-1', 1, PoslDog, 1, 'Kos'
FROM Promet;

INSERT INTO PrometObr (Kljuc, Datum, PoslDog, Znesek, Opis)
SELECT Kljuc, DATE '2026-11-30', PoslDog, Znesek / 10, 'Obresti'
FROM Promet;

INSERT INTO Veza (Kljuc, Poz, VKljuc, VPoz, Tip, PoslDog, VPoslDog, Znesek, Opis) VALUES
    ('LL0100001', 1, 'LL0100002', 1, 'PV', '01', '01', 100, 'Povezava znotraj dogodka'),
    ('LL0100003', 1, 'LL0200001', 1, 'PV', '01', '02', 50, 'Povezava na dobavnico'),
    ('LL0200002', 1, 'LL0100005', 2, 'PV', '02', '01', 25, 'Povezava z dobavnice');
