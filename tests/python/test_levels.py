"""The levels a lab reports (dBFS, dB SPL from a calibrator, a microphone response, A and C
weighting, the power average) against signals of known level, numpy and the closed forms, and
the same CSV from Python as from kestrava-analyze."""
import numpy as np
import pytest

import kestrava
from conftest import a_weighting_db, c_weighting_db, run_analyzer, without_date, write_wav

RATE = 22050
FLOOR_DB = float(np.float32(-96.3296))


def tone(amplitude: float, hz: float, seconds: float = 3.0, noise: float = 0.0,
         seed: int = 1) -> np.ndarray:
    t = np.arange(int(seconds * RATE)) / RATE
    values = amplitude * np.sin(2 * np.pi * hz * t)
    if noise:
        values = values + np.random.default_rng(seed).normal(0, noise, t.size)
    return np.clip(np.round(values), -32768, 32767).astype(np.int16)


def noise(seconds: float, sigma: float, seed: int) -> np.ndarray:
    values = np.random.default_rng(seed).normal(0, sigma, int(seconds * RATE))
    return np.clip(np.round(values), -32768, 32767).astype(np.int16)


@pytest.fixture(scope="module")
def lab(tmp_path_factory):
    """A calibrator's recording (1 kHz, amplitude 10000), a take (a 1 kHz tone of amplitude
    2500 in noise, 2.3 s: its last slice is short) and a microphone response file."""
    folder = tmp_path_factory.mktemp("lab")
    mic = folder / "mic.txt"
    mic.write_text('"Sens -38.2 dB re 1V/Pa"\n* freq dB phase\n20\t-2.5\t3\n1000 0.0\n'
                   "10000 +1.5\n; end\n")
    return dict(
        folder=folder,
        calibrator=write_wav(folder / "calibrator.wav", RATE, tone(10000, 1000)),
        take=write_wav(folder / "take.wav", RATE, tone(2500, 1000, 2.3, noise=300)),
        mic=str(mic),
    )


def test_the_calibrator_reads_its_own_level_and_a_quieter_tone_its_level(lab, tmp_path):
    calibration = kestrava.calibrate(lab["calibrator"], 94, window="Flat Top")
    assert calibration.measured_dbfs == pytest.approx(20 * np.log10(10000 / 32768), abs=0.02)
    assert calibration.spl_at_0_dbfs == calibration.calibrator_spl - calibration.measured_dbfs
    assert (calibration.calibrator_hz, calibration.sample_rate_hz) == (1000, RATE)
    path = tmp_path / "mic.cal"
    calibration.save(path)
    assert calibration.path == str(path)
    assert kestrava.Calibration.load(path) == calibration
    quieter = write_wav(tmp_path / "quieter.wav", RATE, tone(2500, 1000))
    spectrum = kestrava.analyze(quieter, window="Flat Top", calibration=path)
    assert spectrum.scale == "spl"
    # Under Flat Top the peak bin reads the tone's level wherever it lies between bins.
    assert spectrum.power_average_db.max() == pytest.approx(94 + 20 * np.log10(2500 / 10000),
                                                            abs=0.05)


def test_a_recording_without_a_tone_is_refused(lab, tmp_path):
    hiss = write_wav(tmp_path / "hiss.wav", RATE, noise(2.0, 2000, 3))
    with pytest.raises(kestrava.FileError, match="No tone near 1000") as refused:
        kestrava.calibrate(hiss, 94)
    assert refused.value.path == hiss
    with pytest.raises(kestrava.FileError, match="No tone near 250"):
        kestrava.calibrate(lab["take"], 94, hz=250)  # a 1 kHz tone in noise


@pytest.mark.parametrize("window,offsets,tolerance", [
    ("Flat Top", (0.0, 0.25, 0.5), 0.02),  # anywhere between bins
    ("Hanning", (0.0,), 0.01),             # centred on a bin, every window
    ("Blackman", (0.0,), 0.01),
])
def test_dbfs_reads_a_tone_of_amplitude_a_at_20_log10_a_over_32768(tmp_path, window, offsets,
                                                                    tolerance):
    for offset in offsets:
        hz = (100 + offset) * RATE / 1024
        path = write_wav(tmp_path / f"tone-{offset}.wav", RATE, tone(8000, hz))
        spectrum = kestrava.analyze(path, window=window, scale="dbfs")
        assert spectrum.scale == "dbfs"
        assert spectrum.power_average_db.max() == pytest.approx(20 * np.log10(8000 / 32768),
                                                                abs=tolerance), offset


def test_the_power_average_is_the_mean_power_of_the_whole_slices(tmp_path):
    samples = noise(2.3, 2000, 5)
    path = write_wav(tmp_path / "noise.wav", RATE, samples)
    n = 1024
    spectrum = kestrava.analyze(path, fft=n)
    whole = len(samples) // n
    assert spectrum.power_slices == whole and whole < spectrum.slices_averaged
    window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / n)  # periodic Hanning
    slices = samples[:whole * n].reshape(whole, n).astype(np.float64) * window
    power = np.abs(np.fft.rfft(slices, axis=1)[:, :n // 2] * 2 / (n * 32768)) ** 2
    expected = np.maximum(10 * np.log10(power.mean(axis=0)), FLOOR_DB)
    np.testing.assert_allclose(spectrum.power_average_db, expected, rtol=0, atol=1e-3)


def test_a_stream_keeps_its_last_short_slice_out_of_the_power_average(tmp_path):
    samples = noise(2.3, 2000, 6)
    whole = write_wav(tmp_path / "whole.wav", RATE, samples[:(len(samples) // 1024) * 1024])
    analyzer = kestrava.Analyzer(scale="dbfs", weighting="C")
    analyzer.feed(samples)
    analyzer.finish()
    streamed = analyzer.spectrum()
    alone = kestrava.analyze(whole, scale="dbfs", weighting="C")
    assert streamed.power_slices == alone.power_slices == len(samples) // 1024
    assert streamed.power_average_db.tobytes() == alone.power_average_db.tobytes()
    assert streamed.average_db.tobytes() != alone.average_db.tobytes()  # the short slice's


@pytest.mark.parametrize("weighting,closed_form", [("A", a_weighting_db), ("C", c_weighting_db)])
def test_weighting_adds_the_closed_form_to_every_bin(lab, weighting, closed_form):
    plain = kestrava.analyze(lab["take"], scale="dbfs")
    weighted = kestrava.analyze(lab["take"], scale="dbfs", weighting=weighting)
    assert weighted.weighting == weighting
    f = plain.frequency_hz[1:]
    for name, atol in (("average_db", 1e-9), ("power_average_db", 1e-9), ("peak_db", 2e-5)):
        difference = (getattr(weighted, name).astype(np.float64) -
                      getattr(plain, name).astype(np.float64))[1:]
        np.testing.assert_allclose(difference, closed_form(f), rtol=0, atol=atol, err_msg=name)
    # No finite gain at 0 Hz: bin 0 reads the silent level on the dBFS scale.
    dbfs_offset = -20 * np.log10(0.5)
    assert weighted.power_average_db[0] == pytest.approx(FLOOR_DB + dbfs_offset, abs=1e-5)


def test_the_microphone_response_is_interpolated_in_log_frequency_and_subtracted(lab, tmp_path):
    calibration = kestrava.calibrate(lab["calibrator"], 94)
    without = kestrava.analyze(lab["take"], calibration=calibration)
    with_mic = kestrava.analyze(lab["take"], calibration=calibration, mic_response=lab["mic"])
    response = kestrava.MicResponse.load(lab["mic"])
    np.testing.assert_array_equal(response.frequency_hz, [20, 1000, 10000])
    np.testing.assert_array_equal(response.level_db, [-2.5, 0, 1.5])
    f = without.frequency_hz
    held = np.interp(np.log10(np.maximum(f, 1e-9)), np.log10([20, 1000, 10000]), [-2.5, 0, 1.5])
    np.testing.assert_allclose(with_mic.power_average_db - without.power_average_db, -held,
                               rtol=0, atol=1e-9)
    bad = tmp_path / "bad-mic.txt"
    bad.write_text("20 -2.5\n1000 zero\n")
    with pytest.raises(ValueError, match="Line 2"):
        kestrava.analyze(lab["take"], calibration=calibration, mic_response=bad)
    with pytest.raises(ValueError, match="needs a calibration"):
        kestrava.analyze(lab["take"], mic_response=lab["mic"])


@pytest.mark.parametrize("keywords,options", [
    (dict(window="Flat Top", weighting="A", mic_response=True),
     ["--window", "flat top", "--weighting", "A", "--mic-response", None]),
    (dict(fft=2048, scale="dbfs", weighting="C"), ["--fft", 2048, "--scale", "dbfs",
                                                   "--weighting", "c"]),
    (dict(), []),
])
def test_python_writes_the_csv_of_the_command_line_bit_for_bit(lab, tmp_path, keywords, options):
    calibration = tmp_path / "mic.cal"
    made = run_analyzer("--calibrate", 94, "--calibration-out", calibration, lab["calibrator"])
    assert made.returncode == 0, made.stderr
    spl = float(made.stdout.split(": ")[1])
    assert spl == kestrava.calibrate(lab["calibrator"], 94).spl_at_0_dbfs
    keywords, options = dict(keywords), list(options)
    if keywords.pop("mic_response", False):
        keywords.update(calibration=calibration, mic_response=lab["mic"])
        options[options.index(None)] = lab["mic"]
        options += ["--calibration", calibration]
    program = run_analyzer(*options, lab["take"])
    assert program.returncode == 0, program.stderr
    spectrum = kestrava.analyze(lab["take"], **keywords)
    assert without_date(spectrum.csv()) == without_date(program.stdout)
    read = kestrava.read_csv(write_text(tmp_path / "program.csv", program.stdout))
    assert read.power_average_db.tobytes() == spectrum.power_average_db.tobytes()
    assert (read.scale, read.weighting, read.power_slices) == \
        (spectrum.scale, spectrum.weighting, spectrum.power_slices)
    # Partials of the same file, added, give the same power average within the sums' rounding.
    parts = kestrava.partial(lab["take"], **keywords) + kestrava.partial(lab["calibrator"],
                                                                         **keywords)
    both = kestrava.analyze([lab["take"], lab["calibrator"]], **keywords)
    merged = parts.spectrum()
    assert merged.power_slices == both.power_slices
    np.testing.assert_allclose(merged.power_average_db, both.power_average_db, rtol=0, atol=1e-9)
    np.testing.assert_allclose(merged.average_db, both.average_db, rtol=0, atol=1e-9)
    assert without_date(merged.csv()).splitlines()[:12] == without_date(both.csv()).splitlines()[:12]


def write_text(path, text: str) -> str:
    path.write_text(text)
    return str(path)


def test_levels_keywords_outside_the_lists_are_refused(lab, tmp_path):
    calibration = kestrava.calibrate(lab["calibrator"], 94)
    other_rate = write_wav(tmp_path / "r44.wav", 44100, tone(2500, 1000))
    for call, message in [
        (lambda: kestrava.analyze(lab["take"], scale="loud"), "invalid scale"),
        (lambda: kestrava.analyze(lab["take"], scale="spl"), "need a calibration"),
        (lambda: kestrava.analyze(lab["take"], weighting="B"), "invalid weighting"),
        (lambda: kestrava.analyze(lab["take"], scale="dbfs", calibration=calibration),
         "dB SPL"),
        (lambda: kestrava.analyze(other_rate, calibration=calibration), "22050"),
        (lambda: kestrava.Analyzer(sample_rate=44100, calibration=calibration), "22050"),
        (lambda: kestrava.partial(lab["take"]) + kestrava.partial(lab["take"], scale="dbfs"),
         "levels differ"),
    ]:
        with pytest.raises(ValueError, match=message):
            call()
