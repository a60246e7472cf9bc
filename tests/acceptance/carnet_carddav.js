/* Subscribes to an online address book with Thunderbird's own CardDAV code, as its
 * "Add CardDAV Address Book" dialog does, syncs it, and prints every contact as the
 * client holds it, as JSON. Optionally edits one contact the way the contact editor
 * does (the client then writes the card back on its own, with no If-Match) and prints
 * the book again once the client has read its card back from the server.
 *
 * Run by Thunderbird's own shell, after profil_thunderbird.js:
 *   ONDE_MOT_DE_PASSE=… thunderbird-bin -xpcshell -g DIR -a DIR \
 *       -f profil_thunderbird.js carnet_carddav.js PROFIL URL UTILISATEUR [UID TÉLÉPHONE NOTE]
 * PROFIL is an empty folder that stands for the user's profile; URL the book's own
 * address (never a server's root: the client would then ask the DNS for SRV records);
 * UID, when given, the vCard UID of the contact to edit: TÉLÉPHONE is added to it as a
 * mobile number, and NOTE, unless empty, replaces its note.
 * Exit status 0 with one line "RESULTAT {…}" (and "APRES {…}" after an edit) on
 * standard output; 1 with the client's error; 2 on a usage error.
 */
"use strict";

const args = [...arguments].map(depuisUtf8);
if (args.length != 3 && args.length != 6) {
  dump("usage : carnet_carddav.js PROFIL URL UTILISATEUR [UID TÉLÉPHONE NOTE]\n");
  quit(2);
}
const [cheminProfil, adresse, utilisateur, uidModifiee, telephone, note] = args;
const motDePasse = Services.env.get("ONDE_MOT_DE_PASSE");
// every wait of the client is bounded: a server that does not answer fails the run
const DELAI_MS = 60 * 1000;

profilPrive(cheminProfil);
// loopback only, as the tests are: no proxy, no probe of the network's state
Services.prefs.setIntPref("network.proxy.type", 0);
Services.prefs.setBoolPref("network.captive-portal-service.enabled", false);
Services.prefs.setBoolPref("network.connectivity-service.enabled", false);

const { CardDAVUtils } = ChromeUtils.importESModule(
  "resource:///modules/CardDAVUtils.sys.mjs"
);
const { VCardPropertyEntry } = ChromeUtils.importESModule(
  "resource:///modules/VCardUtils.sys.mjs"
);
const { setTimeout } = ChromeUtils.importESModule(
  "resource://gre/modules/Timer.sys.mjs"
);

// jCal keeps a property of several values as an array: CATEGORIES, NICKNAME, and in
// vCard 3.0 NOTE too
function texte(valeur) {
  return Array.isArray(valeur) ? valeur.join(",") : valeur ?? "";
}
function liste(valeurs) {
  return valeurs.flatMap(v => (Array.isArray(v) ? v : [v]));
}

// What the client shows of a contact, and what it keeps of the server's card.
function decrire(carte) {
  const v = carte.vCardProperties;
  return {
    uid: carte.UID,
    href: carte.getProperty("_href", ""),
    etag: carte.getProperty("_etag", ""),
    version: v.getFirstValue("version"),
    displayName: carte.displayName,
    firstName: carte.firstName,
    lastName: carte.lastName,
    emails: carte.emailAddresses,
    phones: v.getAllEntries("tel").map(e => ({
      type: texte(e.params.type).toLowerCase(),
      value: texte(e.value),
    })),
    addresses: v.getAllValues("adr").map(a => ({
      street: texte(a[2]),
      locality: texte(a[3]),
      code: texte(a[5]),
    })),
    nickname: texte(v.getFirstValue("nickname")),
    notes: texte(v.getFirstValue("note")),
    categories: liste(v.getAllValues("categories")),
    vcard: carte.getProperty("_vCard", ""),
  };
}

function decrireCarnet(carnet) {
  return { cards: carnet.childCards.filter(c => !c.isMailList).map(decrire) };
}

function attendre(condition, quoi) {
  return new Promise((resolve, reject) => {
    const fin = Date.now() + DELAI_MS;
    const essayer = () => {
      if (condition()) {
        resolve();
      } else if (Date.now() > fin) {
        reject(new Error(`${quoi} : rien après ${DELAI_MS / 1000} s`));
      } else {
        setTimeout(essayer, 50);
      }
    };
    essayer();
  });
}

function memeAdresse(a, b) {
  return a.href.replace(/\/?$/, "/") == b.href.replace(/\/?$/, "/");
}

let fini = false;
let erreur = null;
const lignes = [];

(async () => {
  // the password is not saved: the profile lives for this run alone, where the
  // client's connections keep it, as they do after the dialog
  const trouves = await CardDAVUtils.detectAddressBooks(
    utilisateur,
    motDePasse,
    adresse,
    false,
    false
  );
  const voulu = trouves.find(t => memeAdresse(t.url, new URL(adresse)));
  if (!voulu) {
    throw new Error(
      `carnet ${adresse} introuvable parmi : ${trouves.map(t => t.url.href)}`
    );
  }
  let carnet = null;
  let synchronise = false;
  const observateur = {
    observe(sujet) {
      if (sujet.QueryInterface(Ci.nsIAbDirectory).UID == carnet?.UID) {
        synchronise = true;
      }
    },
  };
  Services.obs.addObserver(observateur, "addrbook-directory-synced");
  // the first sync starts on its own, as it does from the dialog
  carnet = voulu.create();
  // a server on this computer has no OAuth provider: the client's search for a saved
  // login that could stand for one is skipped
  carnet._oAuth = null;
  await attendre(() => synchronise, "première synchronisation");
  Services.obs.removeObserver(observateur, "addrbook-directory-synced");
  lignes.push("RESULTAT " + JSON.stringify(decrireCarnet(carnet)));

  if (uidModifiee) {
    const carte = carnet.childCards.find(c => c.UID == uidModifiee);
    if (!carte) {
      throw new Error(`aucun contact d'UID ${uidModifiee}`);
    }
    const avant = carte.getProperty("_etag", "");
    carte.vCardProperties.addEntry(
      new VCardPropertyEntry("tel", { type: "cell" }, "text", telephone)
    );
    if (note) {
      carte.vCardProperties.clearValues("note");
      carte.vCardProperties.addEntry(
        new VCardPropertyEntry("note", {}, "text", note)
      );
    }
    // the contact editor's save: the client sends the card, then reads it back
    carnet.modifyCard(carte);
    await attendre(() => {
      const lue = carnet.getCard(uidModifiee);
      return lue && lue.getProperty("_etag", "") != avant;
    }, "écriture de la carte modifiée");
    lignes.push("APRES " + JSON.stringify(decrireCarnet(carnet)));
  }
  await carnet.cleanUp();
})()
  .catch(e => {
    erreur = e;
  })
  .finally(() => {
    fini = true;
  });

Services.tm.spinEventLoopUntil("carnet_carddav.js", () => fini);

if (erreur) {
  dump(`Thunderbird n'a pas lu le carnet : ${erreur}\n${erreur.stack ?? ""}\n`);
  quit(1);
}
// lines with a mark of their own: the shell may print warnings around them
dump(lignes.join("\n") + "\n");
quit(0);
