# The two commands of the README.
#   make run   installs what is missing, builds everything and opens the program
#   make test  installs what is missing, builds and runs every test
.PHONY: run test build build-debug test-release test-debug test-tsan test-paquet deb bench clean format format-check

JOBS ?= $(shell nproc)

build:
	scripts/setup.sh
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-debug:
	scripts/setup.sh
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

run: build
	scripts/run.sh

test-release: build
	scripts/acceptance-setup.sh
	ctest --preset release -j $(JOBS)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer; the
# acceptance tests (the real mail client) run once, in the release build.
test-debug: build-debug
	ctest --preset debug -j $(JOBS) -LE acceptance

# The run's threads and the window's under ThreadSanitizer: the run's, the command line's
# and the window's run tests.
test-tsan:
	scripts/setup.sh
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# The Debian package, built without installing it, as lintian and appstreamcli read it.
test-paquet: build
	packaging/verifier_debian.sh

# Builds the Debian package and installs it.
deb:
	packaging/paquet.sh

bench:
	bench/run.sh

test: format-check test-release test-debug test-tsan test-paquet

# Every C++ file of ours, formatted by .clang-format.
SOURCES_CPP = git ls-files -- '*.cpp' '*.h' ':!tests/data'

format:
	scripts/setup.sh
	$(SOURCES_CPP) | xargs clang-format -i

format-check:
	scripts/setup.sh
	$(SOURCES_CPP) | xargs clang-format --dry-run --Werror

clean:
	rm -rf build

# ---- Windows: packaging/windows/README.md ----
.PHONY: windows windows-test

# Windows programs, installer and portable zip in build/windows/paquet/ (a static Qt
# is built once and kept in the user's cache).
windows:
	packaging/windows/windows.sh

# Checks that build under Wine: the command line against the Linux build, the silent
# installer, the window under Xvfb, the uninstaller.
windows-test: windows
	packaging/windows/verifier.sh
# ---- end of Windows ----
