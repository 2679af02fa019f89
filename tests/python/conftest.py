"""Shared fixtures of the Python tests: sound files written with the standard library's wave
module, and kestrava-analyze, whose output every result is compared with."""
import os
import pathlib
import subprocess
import wave

import numpy as np
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


def analyzer_program() -> str:
    return os.environ.get("KESTRAVA_ANALYZE", str(ROOT / "build" / "analyze" / "kestrava-analyze"))


def signal(seconds: float, rate: int, seed: int, tone_hz: float = 1000.0) -> np.ndarray:
    """A tone in noise, as 16-bit samples; the seed makes each file its own."""
    rng = np.random.default_rng(seed)
    t = np.arange(int(seconds * rate)) / rate
    level = 3000 + 200 * (seed % 7)
    values = level * np.sin(2 * np.pi * (tone_hz + 37 * (seed % 11)) * t) + rng.normal(0, 800, t.size)
    return np.clip(np.round(values), -32768, 32767).astype(np.int16)


def write_wav(path, rate: int, samples: np.ndarray, channels: int = 1, width: int = 2) -> str:
    """samples: int16, interleaved for stereo; width 1 writes 8-bit (which the window refuses)."""
    with wave.open(str(path), "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(width)
        out.setframerate(rate)
        if width == 1:
            out.writeframes(((samples.astype(np.int32) >> 8) + 128).astype(np.uint8).tobytes())
        else:
            out.writeframes(samples.astype("<i2").tobytes())
    return str(path)


def run_analyzer(*args) -> subprocess.CompletedProcess:
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([analyzer_program(), *map(str, args)], capture_output=True, text=True,
                          env=env, timeout=120)


def without_date(csv_text: str) -> str:
    return "".join(line for line in csv_text.splitlines(True) if not line.startswith("# date:"))


def csv_columns(csv_text: str) -> dict:
    """The data columns of a Kestrava CSV, each read at its own precision."""
    rows = [line for line in csv_text.splitlines() if line and not line.startswith("#")]
    names = rows[0].split(",")
    cells = [row.split(",") for row in rows[1:]]
    kinds = {"free_run_db": np.float32, "peak_db": np.float32}
    return {name: np.array([row[i] for row in cells], dtype=kinds.get(name, np.float64))
            for i, name in enumerate(names)}


@pytest.fixture(scope="session")
def analyzer_csv(tmp_path_factory):
    """kestrava-analyze's CSV and error lines for files and options: (csv_text, lines)."""
    folder = tmp_path_factory.mktemp("cli")
    count = iter(range(10**6))

    def run(files, *options):
        out = folder / f"out{next(count)}.csv"
        done = run_analyzer(*options, "--csv", out, *files)
        lines = done.stderr.splitlines()
        return (out.read_text() if out.exists() else None), lines

    return run


# IEC 61672-1 Annex E: the A and C weightings in closed form, normalised at 1 kHz.
def a_weighting_db(f):
    f1, f2, f3, f4 = 20.598997, 107.65265, 737.86223, 12194.217

    def raw(f):
        f2_ = f * f
        return 20 * np.log10(f4**2 * f2_**2 / ((f2_ + f1**2) * np.sqrt(f2_ + f2**2) *
                                               np.sqrt(f2_ + f3**2) * (f2_ + f4**2)))
    return raw(f) - raw(1000.0)


def c_weighting_db(f):
    f1, f4 = 20.598997, 12194.217

    def raw(f):
        return 20 * np.log10(f4**2 * f**2 / ((f**2 + f1**2) * (f**2 + f4**2)))
    return raw(f) - raw(1000.0)
