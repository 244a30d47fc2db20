# make run          build and start Vaskor (the Linux program, build/linux/vaskor)
# make run-windows  build and start vaskor.exe under Wine
# make test         build the Linux and the 32-bit Windows presets and run every test
# make windows      build build/win32/vaskor.exe
.PHONY: run run-windows test windows linux install clean

install:
	bash scripts/install.sh

linux: install
	cmake --preset linux >/dev/null
	cmake --build --preset linux -j $$(nproc)
	@echo "vaskor: build/linux/vaskor"

windows: install
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $$(nproc)
	@echo "vaskor.exe: build/win32/vaskor.exe"

run: linux
	bash scripts/run.sh

run-windows: windows
	bash scripts/run.sh --windows

test:
	bash scripts/test.sh

clean:
	rm -rf build
