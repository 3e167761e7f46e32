-- Every row of the seven tables, one line each, in a fixed order.
SELECT 'Promet', Kljuc, PoslDog, Datum, Znesek, Opis FROM Promet ORDER BY Kljuc;
SELECT 'PrometPoz', Kljuc, Poz, PoslDog, Ident, Kolicina, Opis FROM PrometPoz ORDER BY Kljuc, Poz;
SELECT 'SerialNoP', Kljuc, Poz, SerialNo, Datum, Opis FROM SerialNoP ORDER BY Kljuc, Poz;
SELECT 'BlagajnaPoz', Kljuc, Poz, PoslDog, Znesek, Opis FROM BlagajnaPoz ORDER BY Kljuc, Poz;
SELECT 'PrometKos', Kljuc, Poz, Ident, PozPod, PoslDog, Opis FROM PrometKos ORDER BY Kljuc;
SELECT 'PrometObr', Kljuc, Datum, PoslDog, Znesek, Opis FROM PrometObr ORDER BY Kljuc;
SELECT 'Veza', Kljuc, VKljuc, Poz, VPoz, Tip, PoslDog, VPoslDog, Opis FROM Veza ORDER BY Kljuc, VKljuc;
