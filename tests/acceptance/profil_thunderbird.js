/* What the scripts run by Thunderbird's shell share, loaded before each of them:
 *   thunderbird-bin -xpcshell -g DIR -a DIR -f profil_thunderbird.js SCRIPT ARGS…
 */
"use strict";

// The shell hands the arguments over byte by byte, as Latin-1: they are UTF-8 here.
function depuisUtf8(texte) {
  if ([...texte].some(c => c.charCodeAt(0) > 0xff)) {
    return texte;
  }
  return new TextDecoder("utf-8", { fatal: true }).decode(
    Uint8Array.from(texte, c => c.charCodeAt(0))
  );
}

function fichier(chemin) {
  const f = Cc["@mozilla.org/file/local;1"].createInstance(Ci.nsIFile);
  f.initWithPath(chemin);
  return f;
}

// The address book manager, the password manager and the prefs keep their files in the
// profile folders: all of them point at the folder given, an empty one of the test's, so
// that nothing of a real profile is touched.
function profilPrive(chemin) {
  const profil = fichier(chemin);
  Services.dirsvc.registerProvider({
    getFile(prop, persistent) {
      persistent.value = true;
      if (["ProfD", "ProfLD", "ProfDS", "ProfLDS", "PrefD"].includes(prop)) {
        return profil.clone();
      }
      return null;
    },
    QueryInterface: ChromeUtils.generateQI(["nsIDirectoryServiceProvider"]),
  });
  return profil;
}
