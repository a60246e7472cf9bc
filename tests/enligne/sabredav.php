<?php
// A SabreDAV groupware server as a small deployment sets one up, for the online book's
// tests: run by PHP's own web server on the loopback (serveurs.py starts it),
//
//   ONDE_SABRE_BASE=…/db.sqlite php -S 127.0.0.1:PORT sabredav.php
//
// Principals, address books and calendars in one SQLite file through SabreDAV's PDO
// backends; Basic authentication against the same users table that its digest backend
// reads (digesta1 = md5("user:realm:password")). The DAV tree lives under /dav/, as on
// hosted servers; the web server's part of a deployment (the rewrite of
// /.well-known/carddav and /.well-known/caldav to it) is done here, before SabreDAV.
//
// One mend, as SabreDAV made it upstream (sabre-io/dav#1404): since PHP 8.1,
// mb_detect_encoding() may call valid UTF-8 "ISO-8859-1" (Vietnamese names, for one), and
// this SabreDAV then encodes the card a second time. Its calls, unqualified in its own
// namespaces, find these first: valid UTF-8 is left as it is.

namespace Sabre\DAV {
    function mb_detect_encoding($texte, $codages = null, $strict = false) {
        return \mb_check_encoding($texte, 'UTF-8') ? 'UTF-8'
                                                  : \mb_detect_encoding($texte, $codages, $strict);
    }
}

namespace Sabre\VObject {
    function mb_detect_encoding($texte, $codages = null, $strict = false) {
        return \Sabre\DAV\mb_detect_encoding($texte, $codages, $strict);
    }
}

namespace {

use Sabre\DAV;

const RACINE_DAV = '/dav/';
const ROYAUME = 'SabreDAV';

$chemin = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH) ?? '/';
if (preg_match('#^/\.well-known/(carddav|caldav)/?$#', $chemin)) {
    header('Location: ' . RACINE_DAV, true, 301);
    exit;
}
if (strncmp($chemin, RACINE_DAV, strlen(RACINE_DAV)) !== 0 && $chemin . '/' !== RACINE_DAV) {
    // the site's own pages: no DAV here
    http_response_code(404);
    header('Content-Type: text/html; charset=utf-8');
    echo "<html><body>Introuvable</body></html>\n";
    exit;
}

date_default_timezone_set('UTC');
require_once 'Sabre/autoload.php';

class AuthentificationBasique extends DAV\Auth\Backend\AbstractBasic {
    private $pdo;

    function __construct(PDO $pdo) {
        $this->pdo = $pdo;
    }

    protected function validateUserPass($utilisateur, $motDePasse) {
        $q = $this->pdo->prepare('SELECT digesta1 FROM users WHERE username = ?');
        $q->execute([$utilisateur]);
        $attendu = $q->fetchColumn();
        return is_string($attendu)
            && hash_equals($attendu, md5($utilisateur . ':' . ROYAUME . ':' . $motDePasse));
    }
}

$pdo = new PDO('sqlite:' . getenv('ONDE_SABRE_BASE'));
$pdo->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
// requests come side by side: a writer waits for another rather than failing at once
$pdo->setAttribute(PDO::ATTR_TIMEOUT, 15);

$principaux = new Sabre\DAVACL\PrincipalBackend\PDO($pdo);
$carnets = new Sabre\CardDAV\Backend\PDO($pdo);
$agendas = new Sabre\CalDAV\Backend\PDO($pdo);

$serveur = new DAV\Server([
    new Sabre\CalDAV\Principal\Collection($principaux),
    new Sabre\CalDAV\CalendarRootNode($principaux, $agendas),
    new Sabre\CardDAV\AddressBookRoot($principaux, $carnets),
]);
$serveur->setBaseUri(RACINE_DAV);
$serveur->addPlugin(new DAV\Auth\Plugin(new AuthentificationBasique($pdo), ROYAUME));
$serveur->addPlugin(new Sabre\CalDAV\Plugin());
$serveur->addPlugin(new Sabre\CardDAV\Plugin());
$serveur->addPlugin(new Sabre\DAVACL\Plugin());
$serveur->exec();

}
