# Set-up and everyday commands; CMake does the building.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test test-sanitize bench fuzz package package-test screenshot clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

run: build
	@scripts/run $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

# make test-sanitize: every test under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/).
test-sanitize: deps
	@scripts/test-sanitize build-sanitize

bench: build
	@scripts/bench $(BUILD)

# make fuzz [FUZZ_SECONDS=60] [FUZZ_RUNS=N] [FUZZ_ONLY=name]: every reader of outside input under libFuzzer (clang).
fuzz:
	@scripts/fuzz build-fuzz

# make package: build/package/tallicor_<version>_<arch>.deb (CPack); make package-test installs it with
# apt-get (root or sudo) and starts the installed program as the everyday install test does.
package: build
	@cd $(BUILD) && cpack --config CPackConfig.cmake >/dev/null && ls package/*.deb

package-test: package
	@scripts/package-test $(BUILD)

# make screenshot [SECTION=8] [DEMO=1]: tallicor.png of a section, on the demo household with DEMO=1.
screenshot: build
	@scripts/screenshot $(BUILD) $(CURDIR)/tallicor.png $(if $(SECTION),--section $(SECTION)) $(if $(DEMO),--demo)

clean:
	rm -rf $(BUILD)
