/* Imports one address book file into a fresh Thunderbird address book, the way the
 * client's own import does, and prints what the client made of it as JSON.
 *
 * Run by Thunderbird's own shell, after profil_thunderbird.js:
 *   thunderbird-bin -xpcshell -g DIR -a DIR -f profil_thunderbird.js importer_carnet.js \
 *       PROFIL FICHIER ldif|vcard
 * PROFIL is an empty folder that stands for the user's profile; FICHIER the book.
 * Exit status 0 with the JSON on one line of standard output that starts with
 * "RESULTAT "; 1 with the client's error (also on standard output: the shell has no
 * other stream for scripts); 2 on a usage error.
 */
"use strict";

const args = [...arguments].map(depuisUtf8);
if (args.length != 3 || !["ldif", "vcard"].includes(args[2])) {
  dump("usage : importer_carnet.js PROFIL FICHIER ldif|vcard\n");
  quit(2);
}
const [cheminProfil, cheminCarnet, typeCarnet] = args;

profilPrive(cheminProfil);

const { MailServices } = ChromeUtils.importESModule(
  "resource:///modules/MailServices.sys.mjs"
);
const { AddrBookFileImporter } = ChromeUtils.importESModule(
  "resource:///modules/AddrBookFileImporter.sys.mjs"
);

// The card fields that a user sees in the client, under the client's own names.
const CHAMPS = [
  "NickName",
  "Notes",
  "HomePhone",
  "WorkPhone",
  "CellularNumber",
  "HomeAddress",
  "HomeAddress2",
  "HomeCity",
  "HomeState",
  "HomeZipCode",
  "HomeCountry",
];

function decrireCarte(carte) {
  const proprietes = carte.vCardProperties.toPropertyMap();
  const d = {
    displayName: carte.displayName,
    firstName: carte.firstName,
    lastName: carte.lastName,
    primaryEmail: carte.primaryEmail,
  };
  for (const champ of CHAMPS) {
    d[champ] = proprietes.get(champ) ?? "";
  }
  return d;
}

let fini = false;
let erreur = null;
let resultat = null;

(async () => {
  const id = MailServices.ab.newAddressBook(
    "acceptation",
    "",
    Ci.nsIAbManager.JS_DIRECTORY_TYPE
  );
  const carnet = MailServices.ab.getDirectoryFromId(id);
  await new AddrBookFileImporter(typeCarnet).startImport(
    fichier(cheminCarnet),
    carnet
  );
  const cartes = [];
  for (const carte of carnet.childCards) {
    if (!carte.isMailList) {
      cartes.push(decrireCarte(carte));
    }
  }
  const listes = [];
  for (const liste of carnet.childNodes) {
    listes.push({
      name: liste.dirName,
      members: liste.childCards.map(c => ({
        displayName: c.displayName,
        primaryEmail: c.primaryEmail,
      })),
    });
  }
  resultat = { cards: cartes, lists: listes };
  await carnet.cleanUp();
})()
  .catch(e => {
    erreur = e;
  })
  .finally(() => {
    fini = true;
  });

Services.tm.spinEventLoopUntil("importer_carnet.js", () => fini);

if (erreur) {
  dump(`Thunderbird a refusé le carnet : ${erreur}\n${erreur.stack ?? ""}\n`);
  quit(1);
}
// one line with a mark of its own: the shell may print warnings around it
dump("RESULTAT " + JSON.stringify(resultat) + "\n");
quit(0);
