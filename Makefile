# make run          build and start Vaskor (the Linux program, build/linux/vaskor)
# make run-windows  build and start vaskor.exe under Wine
# make test         build the Linux and the 32-bit Windows presets and run every test
# make windows      build build/win32/vaskor.exe
# make package      build build/vaskor_<version>_amd64.deb and build/vaskor-<version>-win32.zip
# make bench        each program against a bare tray program of its toolkit: one table
# make screenshots  every picture of docs/ made again from both programs (dpi and font sets too)
.PHONY: run run-windows test windows linux install package bench screenshots clean

install:
	bash scripts/install.sh

linux:
	bash scripts/install.sh linux
	cmake --preset linux >/dev/null
	cmake --build --preset linux -j $$(nproc)
	@echo "vaskor: build/linux/vaskor"

windows:
	bash scripts/install.sh windows
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $$(nproc)
	@echo "vaskor.exe: build/win32/vaskor.exe"

run: linux
	bash scripts/run.sh

run-windows: windows install
	bash scripts/run.sh --windows

package:
	bash scripts/package.sh

test:
	bash scripts/test.sh

bench:
	bash scripts/bench.sh

screenshots:
	bash scripts/screenshots.sh all

clean:
	rm -rf build
