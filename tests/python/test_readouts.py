"""Bands and tone readouts against signals whose answer is known, through kestrava-analyze
and Python, and the same numbers (the same CSV text) from both."""
import numpy as np
import pytest

import kestrava
from conftest import a_weighting_db, c_weighting_db, run_analyzer, without_date, write_wav

FULL_SCALE = 32768.0


def periodic_window(window: str, n: int) -> np.ndarray:
    j = np.arange(n)
    if window == "Hanning":
        return 0.5 - 0.5 * np.cos(2 * np.pi * j / n)
    a = [0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368]
    return sum((-1) ** i * a[i] * np.cos(2 * np.pi * i * j / n) for i in range(5))


def file_scale_db(amplitude: float, window: str, n: int) -> float:
    """What a sinusoid of this amplitude reads on the file scale: 20 log10(a cg / 32768)."""
    return 20 * np.log10(amplitude * periodic_window(window, n).mean() / FULL_SCALE)


def table(csv_text: str) -> dict:
    rows = [line for line in csv_text.splitlines() if line and not line.startswith("#")]
    names = rows[0].split(",")
    cells = [row.split(",") for row in rows[1:]]
    return {name: np.array([float(row[i]) if row[i] else np.nan for row in cells])
            for i, name in enumerate(names)}


def header(csv_text: str) -> dict:
    lines = [line[2:].split(": ", 1) for line in csv_text.splitlines() if line.startswith("# ")]
    return {key: value for key, value in lines}


def tone_lines(csv_text: str) -> list:
    keys = ("tone", "fundamental_definition", "thd_definition", "noise_definition",
            "thd_n_definition", "tone_hz", "tone_db", "thd_percent", "thd_db",
            "thd_n_percent", "thd_n_db", "snr_db", "sinad_db", "tone_band_hz", "harmonics")
    return [line for line in csv_text.splitlines() if line.split(":")[0][2:] in keys]


def both_front_ends(tmp_path, wav, *options):
    """kestrava-analyze's run (with its spectrum, band and tone CSVs) and Python's spectrum."""
    out = {name: tmp_path / f"{name}.csv" for name in ("spectrum", "bands", "tone")}
    args = list(options)
    if "--bands" in args:
        args += ["--bands-csv", out["bands"]]
    if "--tone" in args:
        args += ["--tone-csv", out["tone"]]
    done = run_analyzer(*args, "--csv", out["spectrum"], wav)
    texts = {name: path.read_text() if path.exists() else None for name, path in out.items()}
    fft = int(args[args.index("--fft") + 1]) if "--fft" in args else 1024
    window = args[args.index("--window") + 1] if "--window" in args else "Hanning"
    return done, texts, kestrava.analyze(wav, fft=fft, window=window)


THIRD_OCTAVE_MIDS = [1000 * 10 ** (0.3 * x / 3) for x in range(-10, 11)]  # 100 Hz .. 10 kHz


def test_a_tone_at_each_third_octave_mid_reads_its_level_in_its_band(tmp_path):
    rate, n, amplitude = 44100, 16384, 1000.0
    t = np.arange(6 * n) / rate
    samples = sum(amplitude * np.sin(2 * np.pi * f * t + f) for f in THIRD_OCTAVE_MIDS)
    wav = write_wav(tmp_path / "mids.wav", rate, np.round(samples).astype(np.int16))
    done, texts, spectrum = both_front_ends(tmp_path, wav, "--fft", n, "--bands", 3)
    assert done.returncode == 0, done.stderr
    bands = spectrum.bands(3)
    assert without_date(bands.csv()) == without_date(texts["bands"])
    cli = table(texts["bands"])
    expected = file_scale_db(amplitude, "Hanning", n)
    for x in range(-10, 11):
        row = int(np.flatnonzero(bands.band == x)[0])
        assert bands.mid_hz[row] == pytest.approx(THIRD_OCTAVE_MIDS[x + 10], rel=1e-12)
        assert not bands.few_bins[row]
        assert bands.level_db[row] == pytest.approx(expected, abs=0.1), bands.nominal_hz[row]
        assert cli["level_db"][row] == bands.level_db[row]
    assert header(texts["bands"])["bands"] == "1/3 octave, IEC 61260-1 base 10"
    # 21 tones of one amplitude: the overall level is 21 times one tone's power.
    assert bands.overall_db == pytest.approx(expected + 10 * np.log10(21), abs=0.1)
    assert float(header(texts["bands"])["overall_db"]) == bands.overall_db


@pytest.mark.parametrize("fraction", [1, 3, 12])
def test_white_noise_reads_its_power_share_of_every_band_of_16_bins_or_more(tmp_path, fraction):
    rate, n = 22050, 4096
    rng = np.random.default_rng(fraction)
    samples = np.round(rng.normal(0, 1000, 200 * n)).astype(np.int16)
    wav = write_wav(tmp_path / "noise.wav", rate, samples)
    done, texts, spectrum = both_front_ends(tmp_path, wav, "--fft", n, "--bands", fraction)
    assert done.returncode == 0, done.stderr
    bands = spectrum.bands(fraction)
    assert without_date(bands.csv()) == without_date(texts["bands"])
    variance = np.var(samples.astype(np.float64))
    cg = periodic_window("Hanning", n).mean()
    wide = bands.bins >= 16
    assert wide.sum() >= 3
    # The band's share of the power as the level of a sinusoid of that power (a^2 / 2).
    share = variance * bands.bins[wide] / (n / 2)
    expected = 10 * np.log10(2 * share * cg ** 2 / FULL_SCALE ** 2)
    np.testing.assert_allclose(bands.level_db[wide], expected, atol=0.3)


def test_bands_without_bins_have_empty_cells_and_few_bins_are_marked(tmp_path):
    rate, n = 22050, 1024
    samples = np.round(np.random.default_rng(3).normal(0, 500, 8 * n)).astype(np.int16)
    wav = write_wav(tmp_path / "noise.wav", rate, samples)
    done, texts, spectrum = both_front_ends(tmp_path, wav, "--bands", 3)
    assert done.returncode == 0, done.stderr
    bands = spectrum.bands(3)
    cli = table(texts["bands"])
    bin_hz = np.arange(1, n // 2) * rate / n
    counted = [np.count_nonzero((bin_hz >= lo) & (bin_hz < hi))
               for lo, hi in zip(bands.lower_hz, bands.upper_hz)]
    np.testing.assert_array_equal(bands.bins, counted)
    empty = bands.bins == 0
    assert empty.any()  # at 1024 / 22050 some bands below 50 Hz hold no bin
    assert np.isnan(cli["level_db"][empty]).all() and np.isnan(bands.level_db[empty]).all()
    np.testing.assert_array_equal(bands.few_bins, bands.bins < 4)
    np.testing.assert_array_equal(cli["few_bins"] == 1, bands.few_bins)
    assert np.isfinite(bands.level_db[~empty]).all()


def harmonic_tone(rate, n, bins, amplitude, relative_db, noise_rms=0.0, seed=1):
    """A tone `bins` bins up with harmonics at the relative levels, plus white noise; the
    samples and the realised noise (with the rounding to 16 bits)."""
    t = np.arange(30 * n) / rate
    f0 = bins * rate / n
    clean = amplitude * np.sin(2 * np.pi * f0 * t)
    for k, db in enumerate(relative_db, start=2):
        clean += amplitude * 10 ** (db / 20) * np.sin(2 * np.pi * k * f0 * t + k)
    noisy = clean + np.random.default_rng(seed).normal(0, noise_rms, t.size)
    samples = np.round(noisy).astype(np.int16)
    return samples, samples - clean, f0


@pytest.mark.parametrize("window", ["Hanning", "Flat Top"])
def test_a_tone_between_bins_with_two_harmonics_reads_its_thd(tmp_path, window):
    rate, n, amplitude = 22050, 4096, 16000.0
    samples, _, f0 = harmonic_tone(rate, n, 93.37, amplitude, [-40, -46])
    wav = write_wav(tmp_path / "thd.wav", rate, samples)
    done, texts, spectrum = both_front_ends(tmp_path, wav, "--fft", n, "--window", window,
                                            "--tone")
    assert done.returncode == 0, done.stderr
    tone = spectrum.tone()
    thd = 100 * np.sqrt(10 ** (-40 / 10) + 10 ** (-46 / 10))  # 1.118 %
    assert tone.thd_percent == pytest.approx(thd, abs=0.01)
    assert tone.thd_db == pytest.approx(20 * np.log10(thd / 100), abs=0.01)
    assert abs(tone.tone_hz - f0) < 0.05 * rate / n
    assert tone.tone_db == pytest.approx(file_scale_db(amplitude, window, n), abs=0.05)
    assert tone.harmonic_count == 10 and list(tone.harmonics["harmonic"]) == list(range(2, 11))
    np.testing.assert_allclose(tone.harmonics["relative_db"][:2], [-40, -46], atol=0.05)
    np.testing.assert_allclose(tone.harmonics["frequency_hz"], tone.harmonics["harmonic"] * tone.tone_hz)
    # The same numbers: the header lines of the spectrum CSV and of the tone CSV, the rows.
    assert without_date(tone.csv()) == without_date(texts["tone"])
    assert tone_lines(texts["spectrum"]) == tone_lines(texts["tone"])
    assert float(header(texts["spectrum"])["thd_percent"]) == tone.thd_percent
    assert header(texts["spectrum"])["tone_band_hz"] == "20-11025"
    np.testing.assert_array_equal(table(texts["tone"])["level_db"], tone.harmonics["level_db"])


def test_noise_of_known_power_reads_its_thd_n_and_snr(tmp_path):
    rate, n, amplitude = 22050, 4096, 16000.0
    samples, noise, _ = harmonic_tone(rate, n, 93.37, amplitude, [-40, -46], noise_rms=40)
    wav = write_wav(tmp_path / "noisy.wav", rate, samples)
    done, texts, spectrum = both_front_ends(tmp_path, wav, "--fft", n, "--tone")
    assert done.returncode == 0, done.stderr
    tone = spectrum.tone()
    # The noise's power in the band 20 Hz .. Nyquist, from its own spectrum.
    power = np.abs(np.fft.rfft(noise)) ** 2
    hz = np.fft.rfftfreq(noise.size, 1 / rate)
    noise_power = np.var(noise) * power[hz >= 20].sum() / power[1:].sum()
    fundamental = amplitude ** 2 / 2
    harmonics = fundamental * (10 ** -4 + 10 ** -4.6)
    assert tone.snr_db == pytest.approx(10 * np.log10(fundamental / noise_power), abs=0.2)
    assert tone.thd_n_db == pytest.approx(
        10 * np.log10((harmonics + noise_power) / fundamental), abs=0.2)
    assert tone.sinad_db == -tone.thd_n_db
    assert without_date(tone.csv()) == without_date(texts["tone"])


def test_noise_alone_gives_no_readout_and_says_why(tmp_path):
    samples = np.round(np.random.default_rng(5).normal(0, 2000, 20 * 1024)).astype(np.int16)
    wav = write_wav(tmp_path / "noise.wav", 22050, samples)
    done, texts, spectrum = both_front_ends(tmp_path, wav, "--tone")
    assert done.returncode == 1
    reason = header(texts["spectrum"])["tone"]
    assert reason.startswith("none, ")
    assert done.stderr.splitlines() == [f"tone: {reason}"]
    assert not any(key in header(texts["spectrum"]) for key in ("tone_hz", "thd_percent"))
    assert header(texts["tone"])["tone"] == reason
    assert table(texts["tone"])["harmonic"].size == 0
    with pytest.raises(kestrava.NoToneError) as raised:
        spectrum.tone()
    assert f"none, {raised.value.reason}" == reason


def test_a_recording_shorter_than_one_slice_has_no_bands_or_tone(tmp_path):
    t = np.arange(700) / 22050
    wav = write_wav(tmp_path / "short.wav", 22050,
                    np.round(10000 * np.sin(2 * np.pi * 1000 * t)).astype(np.int16))
    done, texts, spectrum = both_front_ends(tmp_path, wav, "--bands", 3, "--tone")
    assert done.returncode == 1
    assert texts["bands"] is None
    assert "No whole slice of 1024 samples is in the power average" in done.stderr
    assert header(texts["spectrum"])["tone"].startswith("none, No whole slice")
    with pytest.raises(ValueError, match="no power average"):
        spectrum.bands()
    with pytest.raises(ValueError, match="no power average"):
        spectrum.tone()


def test_samples_fed_to_an_analyzer_give_the_files_bands_and_tone(tmp_path):
    samples, _, _ = harmonic_tone(22050, 2048, 40.3, 12000.0, [-30], noise_rms=20)
    wav = write_wav(tmp_path / "fed.wav", 22050, samples)
    analyzer = kestrava.Analyzer(fft=2048)
    for piece in np.array_split(samples, 7):
        analyzer.feed(piece)
    analyzer.finish()
    fed, whole = analyzer.spectrum(), kestrava.analyze(wav, fft=2048)
    # Fed samples name no file.
    assert without_date(fed.bands(6).csv()) == \
        without_date(whole.bands(6).csv()).replace(f"# source: file {wav}\n", "")
    assert fed.tone().thd_n_db == whole.tone().thd_n_db


def test_a_spectrum_read_from_a_csv_has_no_power_average(tmp_path):
    wav = write_wav(tmp_path / "a.wav", 22050, np.zeros(4096, np.int16) + 5)
    spectrum = kestrava.analyze(wav)
    spectrum.to_csv(tmp_path / "a.csv")
    with pytest.raises(ValueError, match="no power average"):
        kestrava.read_csv(tmp_path / "a.csv").bands()


# The power sums are on the scale the levels were computed on: a band or a tone on other levels
# corrects each bin onto them first, and a band read uncorrected is off by the coherent gain
# (dBFS), the weighting or the calibration.
@pytest.mark.parametrize("weighting, closed_form", [
    ("Z", lambda f: 0.0), ("A", a_weighting_db), ("C", c_weighting_db)])
def test_a_tone_reads_its_dbfs_level_weighted_in_its_band_and_tone(tmp_path, weighting,
                                                                     closed_form):
    rate, n, amplitude = 22050, 4096, 10000.0
    samples, _, f0 = harmonic_tone(rate, n, 739.5, amplitude, [])  # 3981 Hz, between bins
    wav = write_wav(tmp_path / "tone.wav", rate, samples)
    spectrum = kestrava.analyze(wav, fft=n, scale="dbfs", weighting=weighting)
    expected = 20 * np.log10(amplitude / FULL_SCALE) + closed_form(f0)
    bands = spectrum.bands(3)
    row = int(np.flatnonzero(bands.band == 6)[0])  # mid 3981 Hz
    assert bands.level_db[row] == pytest.approx(expected, abs=0.1)
    assert spectrum.tone().tone_db == pytest.approx(expected, abs=0.1)


# Near 250 Hz at N = 1024 the A weighting rises about 2 dB a bin across the tone's lobe; the
# frequency stays the tone's, and the weighting moves the harmonic's level relative to the
# fundamental by its own difference between them.
def test_a_weighted_low_tone_keeps_its_frequency_and_harmonic(tmp_path):
    rate, n = 44100, 1024
    samples, _, f0 = harmonic_tone(rate, n, 5.8, 16000.0, [-40])  # 249.8 Hz
    wav = write_wav(tmp_path / "low.wav", rate, samples)
    tones = {weighting: kestrava.analyze(wav, fft=n, scale="dbfs", weighting=weighting).tone()
             for weighting in ("Z", "A", "C")}
    for weighting, closed_form in (("A", a_weighting_db), ("C", c_weighting_db)):
        tone = tones[weighting]
        assert abs(tone.tone_hz - f0) < 0.05 * rate / n, weighting
        moved = tone.harmonics["relative_db"][0] - tones["Z"].harmonics["relative_db"][0]
        assert moved == pytest.approx(closed_form(2 * f0) - closed_form(f0), abs=0.1), weighting


@pytest.mark.parametrize("options, keywords", [
    (["--scale", "dbfs"], dict(scale="dbfs")),
    (["--weighting", "A"], dict(weighting="A")),
    (["--scale", "dbfs", "--weighting", "C"], dict(scale="dbfs", weighting="C")),
    (["--calibration", "{cal}", "--mic-response", "{mic}", "--weighting", "A"],
     dict(calibration="{cal}", mic_response="{mic}", weighting="A")),
], ids=["dbfs", "A", "dbfs-C", "spl-mic-A"])
def test_bands_and_tone_on_every_level_are_the_programs(tmp_path, options, keywords):
    rate, n = 22050, 4096
    files = dict(cal=str(tmp_path / "mic.cal"), mic=str(tmp_path / "mic.txt"))
    calibrator = write_wav(tmp_path / "calibrator.wav", rate,
                           harmonic_tone(rate, n, 1000 * n / rate, 10000.0, [])[0])
    kestrava.calibrate(calibrator, 94).save(files["cal"])
    (tmp_path / "mic.txt").write_text("20 -2.5\n1000 0.0\n10000 1.5\n")
    samples, _, _ = harmonic_tone(rate, n, 93.37, 16000.0, [-40, -46], noise_rms=40)
    wav = write_wav(tmp_path / "take.wav", rate, samples)
    options = [option.format(**files) for option in options]
    keywords = {key: value.format(**files) for key, value in keywords.items()}
    bands_csv, tone_csv = tmp_path / "bands.csv", tmp_path / "tone.csv"
    done = run_analyzer("--fft", n, *options, "--bands", 3, "--bands-csv", bands_csv, "--tone",
                        "--tone-csv", tone_csv, "--csv", tmp_path / "spectrum.csv", wav)
    assert done.returncode == 0, done.stderr
    spectrum = kestrava.analyze(wav, fft=n, **keywords)
    bands, tone = spectrum.bands(3), spectrum.tone()
    assert without_date(bands.csv()) == without_date(bands_csv.read_text())
    assert without_date(tone.csv()) == without_date(tone_csv.read_text())
    np.testing.assert_array_equal(table(bands_csv.read_text())["level_db"], bands.level_db)
    # Partials summed (on a cluster) keep the newest slice and the peak trace as computed: their
    # bands are the batch's, the power average's within the last bits of its sums.
    other = write_wav(tmp_path / "other.wav", rate, harmonic_tone(rate, n, 93.37, 9000.0, [-30],
                                                                 noise_rms=80, seed=2)[0])
    batch = kestrava.analyze([wav, other], fft=n, **keywords).bands(3)
    summed = sum(kestrava.partial(path, fft=n, **keywords) for path in (wav, other))
    merged = summed.spectrum().bands(3)
    np.testing.assert_array_equal(merged.free_run_db, batch.free_run_db)
    np.testing.assert_array_equal(merged.peak_db, batch.peak_db)
    np.testing.assert_allclose(merged.level_db, batch.level_db, rtol=0, atol=1e-9)


@pytest.mark.parametrize("call, message", [
    (lambda s: s.bands(4), "invalid band fraction 4"),
    (lambda s: s.tone(band=(2000, 100)), "invalid tone band"),
    (lambda s: s.tone(harmonics=0), "invalid harmonic count"),
    (lambda s: s.tone(hz=-5), "invalid tone frequency"),
])
def test_options_out_of_range_are_value_errors(tmp_path, call, message):
    wav = write_wav(tmp_path / "a.wav", 22050, np.zeros(4096, np.int16) + 5)
    with pytest.raises(ValueError, match=message):
        call(kestrava.analyze(wav))
