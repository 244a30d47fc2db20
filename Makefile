# make run      build and start Vaskor
# make test     build the Linux and the 32-bit Windows presets and run every test
# make windows  build build/win32/vaskor.exe
.PHONY: run test windows linux install clean

install:
	bash scripts/install.sh

linux: install
	cmake --preset linux >/dev/null
	cmake --build --preset linux -j $$(nproc)

windows: install
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $$(nproc)
	@echo "vaskor.exe: build/win32/vaskor.exe"

run: windows
	bash scripts/run.sh

test:
	bash scripts/test.sh

clean:
	rm -rf build
