// Reads one of our vCard books with a strict vCard 4.0 parser (vcard4-ts) and prints,
// for each card, what the parser made of it under the mail client's field names and
// what it objected to, as JSON.
//
//   node verifier_vcard.mjs CARNET [NODE_MODULES]
//
// A book that is not UTF-8 is refused outright (vCard 4.0 is UTF-8 only): status 1.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ici = fileURLToPath(new URL(".", import.meta.url));
const [carnet, modules = join(ici, "node_modules")] = process.argv.slice(2);
const { parseVCards } = await import(
  pathToFileURL(join(modules, "vcard4-ts", "dist", "index.js")).href
);

let texte;
try {
  texte = new TextDecoder("utf-8", { fatal: true }).decode(readFileSync(carnet));
} catch (e) {
  console.error(`${carnet} n'est pas en UTF-8 : ${e.message}`);
  process.exit(1);
}

function avis(nags = []) {
  return nags.map(n => ({
    cle: n.key,
    description: n.description,
    erreur: n.isError,
    ligne: n.attributes?.line ?? "",
  }));
}

const premier = (liste, type) =>
  (liste ?? []).find(e => !type || (e.parameters?.TYPE ?? []).includes(type));
const texteDe = v => (Array.isArray(v) ? v.join(",") : v ?? "");

const resultat = parseVCards(texte, true);
const cartes = (resultat.vCards ?? []).map(carte => {
  const n = carte.N?.value;
  const adr = premier(carte.ADR, "home")?.value;
  return {
    avis: avis(carte.nags),
    valeurs: {
      displayName: texteDe(carte.FN?.[0]?.value),
      firstName: texteDe(n?.givenNames),
      lastName: texteDe(n?.familyNames),
      primaryEmail: texteDe(carte.EMAIL?.[0]?.value),
      NickName: texteDe(carte.NICKNAME?.[0]?.value),
      Notes: texteDe(carte.NOTE?.[0]?.value),
      HomeAddress: texteDe(adr?.streetAddress),
      HomeCity: texteDe(adr?.locality),
      HomeZipCode: texteDe(adr?.postalCode),
      HomePhone: texteDe(premier(carte.TEL, "home")?.value),
      WorkPhone: texteDe(premier(carte.TEL, "work")?.value),
      CellularNumber: texteDe(premier(carte.TEL, "cell")?.value),
    },
  };
});
console.log(JSON.stringify({ avis: avis(resultat.nags), cartes }, null, 1));
