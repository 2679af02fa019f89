"""Kestrava's spectrum analysis of sound files and sample arrays, with the numbers of the
window and of ``kestrava-analyze``.

A batch of files gives one long-term average spectrum, exactly as ``kestrava-analyze`` (and a
drop on the window's plot) analyses them: the same checks and messages, the same slices of N
samples, the shorter last slice of each file, the file scale (0 dB is a bin-centred sinusoid
of 16-bit full scale under the Boxcar window), and a rate switch that restarts the average::

    >>> import kestrava
    >>> s = kestrava.analyze(["speech.wav"], fft=4096, window="Blackman")
    >>> s.frequency_hz, s.average_db          # numpy arrays, bins 0 .. N/2 - 1
    >>> s.to_csv("speech.csv")                # the CSV kestrava-analyze --csv writes

Samples already in memory go through :class:`Analyzer`; corpora too large for one machine
through :func:`partial` and ``kestrava.dask.corpus_average``.

Levels a lab reports: every function takes ``scale`` ("file" or "dbfs"), ``calibration`` (dB
SPL, from :func:`calibrate` or a :class:`Calibration` file), ``mic_response`` (a
:class:`MicResponse` or its file) and ``weighting`` ("A", "C" or "Z"), as
``kestrava-analyze --scale/--calibration/--mic-response/--weighting``; every spectrum has the
power average of its whole slices, ``Spectrum.power_average_db``::

    >>> kestrava.calibrate("calibrator.wav", 94).save("mic1.cal")
    >>> s = kestrava.analyze("take.wav", calibration="mic1.cal", weighting="A")

A Kestrava CSV (a capture's ``fileNNN.csv``, the program's, :meth:`Spectrum.to_csv`'s) reads
back with :func:`read_csv`.

:meth:`Spectrum.bands` gives the fractional-octave band table and :meth:`Spectrum.tone` the
tone readout (THD, THD+N, SNR, SINAD) of a spectrum's power average, with the numbers and CSV
of ``kestrava-analyze --bands`` and ``--tone``.

Errors: a file the window refuses is named in ``Spectrum.refused`` with its message, and
:class:`FileError` is raised when no file at all reached the average; an FFT size, window name,
channel or scale not in the lists is a ``ValueError``.

The analysis releases the interpreter lock, so threads run analyses in parallel.
"""
from __future__ import annotations

import dataclasses
import os
from typing import IO, Iterable, Optional, Union

from ._load_core import load_core

# First: its message names the interpreter the core was built for when numpy or the core
# does not load.
_core = load_core()

import numpy as np

from ._csv_reader import read_csv_fields
from ._readouts import BAND_FRACTIONS, Bands, NoToneError, Tone, read_bands, read_tone

__all__ = [
    "Analyzer",
    "Bands",
    "NoToneError",
    "Tone",
    "BAND_FRACTIONS",
    "Calibration",
    "MicResponse",
    "FileError",
    "Partial",
    "Spectrum",
    "analyze",
    "calibrate",
    "partial",
    "read_csv",
    "FFT_SIZES",
    "SAMPLE_RATES",
    "WINDOWS",
    "EMPTY_LEVEL_DB",
    "__version__",
]

#: The FFT sizes the window offers.
FFT_SIZES: tuple[int, ...] = tuple(_core.fft_sizes)
#: The sample rates the window offers, in Hz.
SAMPLE_RATES: tuple[int, ...] = tuple(_core.sample_rates)
#: The window types as the window lists them; any letter case is accepted.
WINDOWS: tuple[str, ...] = tuple(_core.window_names)
#: The level every bin holds before the first slice; the average counts it as one slice.
EMPTY_LEVEL_DB = -100.0
__version__: str = _core.version.split()[-1]

PathLike = Union[str, "os.PathLike[str]"]


@dataclasses.dataclass
class Calibration:
    """A calibration to dB SPL, read from a sound calibrator's tone (:func:`calibrate`):
    ``spl_at_0_dbfs`` is the dB SPL of a full-scale sinusoid, the one value the levels use;
    the rest say how it was measured. It holds only at ``sample_rate_hz``.

    ``path`` is the file it was loaded from or last saved to, which a CSV header names.
    """

    spl_at_0_dbfs: float
    calibrator_spl: float
    calibrator_hz: float
    measured_dbfs: float
    sample_rate_hz: int
    source: str
    date: str
    path: Optional[str] = None

    @classmethod
    def load(cls, path: PathLike) -> "Calibration":
        """Reads a calibration file (``kestrava-analyze --calibrate``'s or :meth:`save`'s);
        ValueError naming the line of a malformed one, OSError-like reasons in it for one that
        cannot be read."""
        path = os.fspath(path)
        return cls(**_core.load_calibration(path), path=path)

    def save(self, path: PathLike) -> None:
        """Writes the calibration file through a temporary file renamed into place; OSError
        with the reason when it cannot be written."""
        path = os.fspath(path)
        _core.save_calibration(path, self._fields())
        self.path = path

    def _fields(self) -> dict:
        fields = dataclasses.asdict(self)
        del fields["path"]
        return fields


@dataclasses.dataclass
class MicResponse:
    """A measurement microphone's frequency response, subtracted from levels in dB SPL:
    linear in log frequency between the points, held at the end values outside them."""

    frequency_hz: np.ndarray
    level_db: np.ndarray
    source: str = ""

    @classmethod
    def load(cls, path: PathLike) -> "MicResponse":
        """Reads the usual correction text ("frequency dB" a line; '*', ';' and '"' lines are
        comments); ValueError naming the line of a malformed one."""
        fields = _core.load_mic_response(os.fspath(path))
        return cls(np.array(fields["frequency_hz"]), np.array(fields["level_db"]),
                   fields["source"])

    def _fields(self) -> dict:
        return dict(frequency_hz=[float(f) for f in self.frequency_hz],
                    level_db=[float(v) for v in self.level_db], source=self.source)


def _levels(scale: str, calibration, mic_response, weighting: str) -> dict:
    """The core's levels dict of the public keywords; a path is loaded first."""
    if isinstance(calibration, (str, os.PathLike)):
        calibration = Calibration.load(calibration)
    if isinstance(mic_response, (str, os.PathLike)):
        mic_response = MicResponse.load(mic_response)
    if calibration is not None:
        if scale not in ("file", "spl"):
            raise ValueError(f"scale={scale!r} and a calibration: a calibration reports every "
                             "level in dB SPL (leave scale at its default)")
        scale = "spl"
    # An unsaved calibration has no file to name.
    named = "" if calibration is None else (
        calibration.path or f"(not saved; measured from {calibration.source})")
    return dict(scale=scale, weighting=weighting,
                calibration=None if calibration is None else calibration._fields(),
                calibration_file=named,
                mic_response=None if mic_response is None else mic_response._fields(),
                objects=(calibration, mic_response))


def _core_levels(levels: dict) -> dict:
    return {k: v for k, v in levels.items() if k != "objects"}


class FileError(Exception):
    """A file the window would refuse, or one that gave nothing to the average.

    ``path`` is the file as given, ``message`` the window's text for it, on one line as
    ``kestrava-analyze`` prints it.
    """

    def __init__(self, path: str, message: str):
        super().__init__(f"{path}: {message}")
        self.path = path
        self.message = message


@dataclasses.dataclass(eq=False)
class Spectrum:
    """A long-term average spectrum with the newest slice and the peak-hold trace.

    Every array has one element per bin 0 .. N/2 - 1:

    - ``frequency_hz`` (float64): k * sample_rate / N, exact.
    - ``average_db`` (float64): the long-term average in dB, in which the empty level of
      -100 dB the batch started from counts as one slice.
    - ``free_run_db`` (float32): the newest slice (a file's shorter last slice, for a file).
    - ``peak_db`` (float32): the highest level of each bin over the averaged slices.
    - ``power_average_db`` (float64): 10 log10 of the mean power of each bin over the
      ``power_slices`` whole slices (a file's shorter last slice is left out); NaN when no
      slice was whole.

    ``slices_averaged`` counts the slices in the average; ``sources`` are the files in it, in
    batch order, ``incomplete`` those of them cut short by a read fault (only their slices
    before the fault count), ``refused`` the (path, message) pairs of the files that gave
    nothing, and ``messages`` every line ``kestrava-analyze`` would print on standard error.
    ``scale`` is "file" (0 dB = amplitude 32768), "live" (0 dB = amplitude 3276.8), "dbfs"
    (the window's coherent gain divided out) or "spl" (dB SPL, by ``calibration`` and
    ``mic_response``); ``weighting`` is "A", "C" or "Z" (none). Every level array is on them.

    A spectrum read back by :func:`read_csv` also has ``header`` (every '# key: value' line;
    "source" and "incomplete" as lists) and ``columns`` (every column by name, with
    ``reference_db`` and ``difference_db`` when the file has them); both are empty otherwise.

    ``restarts`` names each restart of the average by a file of another rate that left the
    files before it out ("at FILE, rate R"); ``any_format`` is True when the files were read
    on the full scale of their own formats (``any_format=True``).

    ``power_sums`` (float64) and ``power_slices`` are the power average: per bin the sum of the
    whole slices' powers on the levels' scale, and their count (the shorter last slice of a
    recording stays out of it). :meth:`bands` and :meth:`tone` read it, and the band table
    also ``computed_free_run_db`` and ``computed_peak_db``, the newest slice and the peak trace
    before the levels' corrections; a spectrum read from a CSV has none of them.
    """

    sample_rate: int
    fft_size: int
    window: str
    scale: str
    free_run_db: np.ndarray
    average_db: np.ndarray
    peak_db: np.ndarray
    power_average_db: np.ndarray
    slices_averaged: int
    power_slices: int = 0
    weighting: str = _core.default_weighting
    calibration: Optional[Calibration] = None
    mic_response: Optional[MicResponse] = None
    sources: list[str] = dataclasses.field(default_factory=list)
    incomplete: list[str] = dataclasses.field(default_factory=list)
    refused: list[tuple[str, str]] = dataclasses.field(default_factory=list)
    messages: list[str] = dataclasses.field(default_factory=list)
    header: dict[str, Union[str, list[str]]] = dataclasses.field(default_factory=dict)
    columns: dict[str, np.ndarray] = dataclasses.field(default_factory=dict)
    restarts: list[str] = dataclasses.field(default_factory=list)
    any_format: bool = False
    power_sums: np.ndarray = dataclasses.field(default_factory=lambda: np.zeros(0), repr=False)
    computed_free_run_db: np.ndarray = dataclasses.field(
        default_factory=lambda: np.zeros(0, np.float32), repr=False)
    computed_peak_db: np.ndarray = dataclasses.field(
        default_factory=lambda: np.zeros(0, np.float32), repr=False)

    @property
    def frequency_hz(self) -> np.ndarray:
        return np.arange(self.fft_size // 2, dtype=np.float64) * self.sample_rate / self.fft_size

    def _core_level_fields(self) -> dict:
        return _core_levels(_levels("file" if self.scale in ("file", "live") else self.scale,
                                    self.calibration, self.mic_response, self.weighting))

    def csv(self) -> str:
        """The CSV text ``kestrava-analyze`` writes for this spectrum, dated now."""
        power = self.power_average_db if self.power_slices else np.zeros(0)
        return _core.spectrum_csv(self.sample_rate, self.fft_size, self.window,
                                  "live" if self.scale == "live" else "file",
                                  self.free_run_db, self.average_db, self.peak_db, power,
                                  self.power_slices, self.slices_averaged, self.sources,
                                  self.incomplete, self.restarts, self.any_format,
                                  self._core_level_fields())

    def to_csv(self, path_or_file: Union[PathLike, IO[str]]) -> None:
        """Writes :meth:`csv` to a path, through a temporary file renamed into place (so a
        failed write leaves what stood there), or to an open text file.

        Raises OSError with the system's reason when the file cannot be written.
        """
        text = self.csv()
        if hasattr(path_or_file, "write"):
            path_or_file.write(text)
        else:
            _core.write_text_atomically(os.fspath(path_or_file), text)

    def bands(self, fraction: int = 3) -> Bands:
        """The 1/fraction-octave bands (fraction one of ``BAND_FRACTIONS``) of the power
        average, the newest slice and the peak trace on the spectrum's levels (scale,
        calibration, microphone response and weighting): the numbers and CSV of
        ``kestrava-analyze --bands fraction --bands-csv`` on the same levels. ValueError for
        another fraction or a spectrum without a power average (one read from a CSV)."""
        return read_bands(self, fraction)

    def tone(self, hz: Optional[float] = None, band: tuple[float, float] = (20, 20000),
             harmonics: int = 10) -> Tone:
        """The tone readout of the power average on the spectrum's levels: the numbers and CSV
        of ``kestrava-analyze --tone`` (``--tone-hz hz --tone-band low-high --harmonics K``).
        Raises :class:`NoToneError` with the reason when there is no tone to read (never a
        number from noise), ValueError for options out of range or a spectrum without a power
        average."""
        return read_tone(self, hz, band, harmonics)

    def __repr__(self) -> str:
        return (f"Spectrum({self.sample_rate} Hz, N={self.fft_size}, {self.window}, "
                f"{self.slices_averaged} slices, {len(self.sources)} files, "
                f"{len(self.refused)} refused)")


def _power_or_nan(power_db: np.ndarray, fft_size: int) -> np.ndarray:
    return power_db if len(power_db) else np.full(fft_size // 2, np.nan)


def _level_fields(levels: dict) -> dict:
    calibration, mic_response = levels["objects"]
    fields = dict(weighting=levels["weighting"], calibration=calibration,
                  mic_response=mic_response)
    if levels["scale"] != "file":
        fields["scale"] = levels["scale"]
    return fields


def _spectrum_of(fields: dict, levels: dict) -> Spectrum:
    names = {f.name for f in dataclasses.fields(Spectrum)}
    chosen = {k: v for k, v in fields.items() if k in names}
    chosen["power_average_db"] = _power_or_nan(fields["power_average_db"], fields["fft_size"])
    chosen.update(_level_fields(levels))
    return Spectrum(**chosen)


def read_csv(path: PathLike) -> Spectrum:
    """Reads a Kestrava CSV back: a capture's ``fileNNN.csv``, ``kestrava-analyze``'s output or
    :meth:`Spectrum.to_csv`'s, with the levels at the precision they were written with (the
    same bits as the spectrum that wrote them).

    ``peak_db``, ``power_average_db`` and every cell of a trace that was off when the file
    was written (or of a column the file does not have) are NaN; a dB SPL file's spectrum
    names no ``calibration`` object, only its header does.
    ValueError, naming the file and the line, for a file that is not a whole Kestrava CSV: a
    missing header line, other columns, a row short of cells, fewer or more rows than N/2.
    (``pandas.read_csv(path, comment="#")`` reads the columns alone.)
    """
    return Spectrum(**read_csv_fields(os.fspath(path)))


def _channel_number(channel: Optional[int], any_format: bool = False) -> int:
    if channel is None:
        return 0
    if any_format and isinstance(channel, int) and channel >= 1:
        return int(channel)
    if channel not in (1, 2):
        raise ValueError(f"invalid channel {channel!r}: must be None, 1 (left) or 2 (right)"
                         + ("" if not any_format else ", or any channel from 1"))
    return int(channel)


def _checked_path(path: PathLike) -> str:
    path = os.fspath(path)
    # The system would read the name only up to the NUL, another file than the one named.
    if "\0" in path:
        raise ValueError(f"invalid path {path!r}: a file name cannot hold a NUL character")
    return path


def _raise_when_empty(fields: dict, paths: list[str]) -> None:
    if fields["sources"]:
        return
    if fields["refused"]:
        path, message = fields["refused"][0]
        raise FileError(path, message)
    raise FileError(paths[-1], "gave no slice to the average")


CalibrationLike = Union[PathLike, Calibration, None]
MicResponseLike = Union[PathLike, MicResponse, None]


def analyze(paths: Union[PathLike, Iterable[PathLike]], fft: int = _core.default_fft,
            window: str = _core.default_window, channel: Optional[int] = None,
            threads: Optional[int] = None, any_format: bool = False,
            per_rate: bool = False, scale: str = _core.default_scale,
            calibration: CalibrationLike = None, mic_response: MicResponseLike = None,
            weighting: str = _core.default_weighting) -> Union[Spectrum, dict[int, Spectrum]]:
    """Analyses the files as one batch, exactly as ``kestrava-analyze`` does.

    ``paths`` is one path or a list of them, analysed in order into one average. ``fft`` is
    one of ``FFT_SIZES``, ``window`` one of ``WINDOWS`` (any letter case); ``channel`` 1
    (left) or 2 (right) selects the channel of stereo files, which are refused without it.
    ``threads`` computes each file's slice spectra on that many threads (default: the cores
    this process may run on, of which each file takes as many as its length pays for, as
    ``kestrava-analyze``); the numbers are the same for every count.

    The levels, as ``kestrava-analyze --scale/--calibration/--mic-response/--weighting``
    gives them: ``scale`` "file" (the file amplitude scale) or "dbfs"; ``calibration`` (a
    :class:`Calibration` or the path of its file) reports them in dB SPL instead, less
    ``mic_response`` (a :class:`MicResponse` or its file's path) when given; ``weighting``
    "A", "C" or "Z" (none). A calibration made at another sample rate than the batch's is a
    ValueError.

    A refused file (wrong rate or format, unreadable, a folder) is skipped and named with its
    message in ``Spectrum.refused``; the rest of the batch still runs. A file at another of the
    offered rates switches the rate and restarts the average: the files before it are left
    out (``Spectrum.messages`` says so). Raises :class:`FileError` when no file reached the
    average, ``ValueError`` for settings not in the lists and for a path holding a NUL.

    ``any_format=True`` analyses each file at its own sample rate (1000 to 768000 Hz) and in
    its own sample format (8- to 32-bit PCM, float, FLAC and the other formats libsndfile
    reads) on the 16-bit full scale, as ``kestrava-analyze --any-format``; ``channel`` may
    then name any channel of a file of more channels. A refusal that it would read ends with
    "use any_format=True to analyse it at its own rate and depth".

    ``per_rate=True`` analyses the files of each sample rate as a batch of their own, as
    ``kestrava-analyze --per-rate``, and returns {sample_rate: Spectrum} as
    ``kestrava.dask.corpus_average`` does; every Spectrum's ``refused`` names all the refused
    files.
    """
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    paths = [_checked_path(p) for p in paths]
    if not paths:
        raise ValueError("no files to analyse")
    levels = _levels(scale, calibration, mic_response, weighting)
    channel_number = _channel_number(channel, any_format)
    if per_rate:
        return _spectra_per_rate(
            _core.analyze_per_rate(paths, fft, window, channel_number, threads, any_format,
                                   _core_levels(levels)),
            paths, levels)
    fields = _core.analyze(paths, fft, window, channel_number, threads, any_format,
                           _core_levels(levels))
    _raise_when_empty(fields, paths)
    return _spectrum_of(fields, levels)


def calibrate(path: PathLike, level: float, hz: float = _core.calibrator_default_hz,
              fft: int = _core.default_fft, window: str = _core.default_window,
              channel: Optional[int] = None, threads: Optional[int] = None) -> Calibration:
    """The calibration a recording of a sound calibrator of ``level`` dB SPL at ``hz`` gives,
    as ``kestrava-analyze --calibrate`` measures it: the power average of the recording's
    whole slices on the dBFS scale, the strongest bin within 1/3 octave of ``hz`` and the
    power of its window's main lobe ("Flat Top" reads a tone best between bins).
    :meth:`Calibration.save` writes it.

    Raises :class:`FileError` for a recording that is refused, gives no whole slice, or has no
    tone there (nothing 20 dB above the median level of those bins).
    """
    path = os.fspath(path)
    fields = _core.calibrate(path, float(level), float(hz), fft, window,
                             _channel_number(channel), threads)
    if fields["calibration"] is None:
        message = fields["refusal"].split(": ", 1)[-1]
        raise FileError(path, message)
    return Calibration(**fields["calibration"])


def _spectra_per_rate(batches: list[dict], paths: list[str],
                      levels: dict) -> dict[int, Spectrum]:
    refused = [entry for fields in batches for entry in fields["refused"]]
    spectra = {}
    for fields in batches:
        if fields["sources"]:
            spectrum = _spectrum_of(fields, levels)
            spectrum.refused = list(refused)
            spectra[spectrum.sample_rate] = spectrum
    if not spectra:
        _raise_when_empty({"sources": [], "refused": refused}, paths)
    return spectra


@dataclasses.dataclass(eq=False)
class Partial:
    """A mergeable part of a long-term average: the per-bin sums of the slice levels in dB
    (float64), the slice count, the per-bin sums of the whole slices' powers (``power_sums``,
    on the file scale, of ``power_slices`` slices, so that the power average of a corpus is
    the mean of all its slices' powers, not of the parts' levels), and what a batch of the same
    files would also show (the newest slice, the peak-hold trace, the files), with the levels
    they are reported on.

    ``a + b`` is the partial of a's files followed by b's; both must have the same rate, N,
    window and scale, unless one of them holds no slice (a refused file), which adds its
    ``refused`` only; ``sum(partials)`` adds a list of them. :meth:`spectrum` gives the batch's
    average.
    """

    sample_rate: int
    fft_size: int
    window: str
    scale: str
    level_sums: np.ndarray
    slice_count: int
    free_run_db: np.ndarray
    peak_db: np.ndarray
    power_sums: np.ndarray
    power_slices: int
    levels: dict = dataclasses.field(default_factory=dict)
    sources: list[str] = dataclasses.field(default_factory=list)
    incomplete: list[str] = dataclasses.field(default_factory=list)
    refused: list[tuple[str, str]] = dataclasses.field(default_factory=list)
    messages: list[str] = dataclasses.field(default_factory=list)
    any_format: bool = False
    computed_free_run_db: np.ndarray = dataclasses.field(
        default_factory=lambda: np.zeros(0, np.float32), repr=False)
    computed_peak_db: np.ndarray = dataclasses.field(
        default_factory=lambda: np.zeros(0, np.float32), repr=False)

    @property
    def empty(self) -> bool:
        """True when no slice is in the sums (every file refused)."""
        return self.slice_count == 0

    def _setting(self) -> tuple:
        return (self.sample_rate, self.fft_size, self.window, self.scale,
                _core_levels(self.levels))

    def __radd__(self, other: object) -> "Partial":
        # sum(partials) starts from 0.
        if isinstance(other, int) and other == 0:
            return self
        return NotImplemented

    def __add__(self, other: "Partial") -> "Partial":
        if not isinstance(other, Partial):
            return NotImplemented
        lists = dict(sources=self.sources + other.sources,
                     incomplete=self.incomplete + other.incomplete,
                     refused=self.refused + other.refused,
                     messages=self.messages + other.messages)
        if other.empty or self.empty:
            full = self if other.empty else other
            return dataclasses.replace(full, **lists)
        if self._setting() != other._setting():
            raise ValueError(f"cannot add partials of {self._setting()[:4]} and "
                             f"{other._setting()[:4]}: (sample rate, N, window, scale) or their "
                             "levels differ")
        return Partial(self.sample_rate, self.fft_size, self.window, self.scale,
                       self.level_sums + other.level_sums, self.slice_count + other.slice_count,
                       other.free_run_db, np.maximum(self.peak_db, other.peak_db),
                       self.power_sums + other.power_sums,
                       self.power_slices + other.power_slices, self.levels, **lists,
                       any_format=self.any_format,
                       computed_free_run_db=other.computed_free_run_db,
                       computed_peak_db=np.maximum(self.computed_peak_db, other.computed_peak_db))

    def spectrum(self) -> Spectrum:
        """The long-term average of the summed slices as one batch of these files at this rate
        would give it: (A0 + x1 + ... + xk) / (k + 1) per bin, with A0 = -100 dB.

        The batch computes its average by the recurrence a_j = (x_j + j a_(j-1)) / (j + 1),
        which rounds after every slice; the sum rounds once per addition instead, so the two
        differ in the last bits: by well under 1e-9 dB in every bin (the slice count, the
        newest slice and the peak trace are the same). The power average is the mean of the
        summed powers, as the batch's, within the last bits of its sums. Raises :class:`FileError` when no slice
        is in the sums.
        """
        if self.empty:
            if self.refused:
                raise FileError(*self.refused[0])
            raise FileError("", "no slice was analysed")
        average, power = _core.spectrum_of_sums(
            _core_levels(self.levels), self.window, self.fft_size, self.sample_rate,
            self.level_sums, self.slice_count, self.power_sums, self.power_slices)
        fields = _level_fields(self.levels)
        return Spectrum(self.sample_rate, self.fft_size, self.window,
                        fields.pop("scale", self.scale), self.free_run_db, average, self.peak_db,
                        _power_or_nan(power, self.fft_size), self.slice_count,
                        self.power_slices, **fields, sources=list(self.sources),
                        incomplete=list(self.incomplete), refused=list(self.refused),
                        messages=list(self.messages), any_format=self.any_format,
                        power_sums=np.array(self.power_sums),
                        computed_free_run_db=np.array(self.computed_free_run_db),
                        computed_peak_db=np.array(self.computed_peak_db))

    def __repr__(self) -> str:
        return (f"Partial({self.sample_rate} Hz, N={self.fft_size}, {self.window}, "
                f"{self.slice_count} slices, {len(self.sources)} files, "
                f"{len(self.refused)} refused)")


def partial(path: PathLike, fft: int = _core.default_fft, window: str = _core.default_window,
            channel: Optional[int] = None, csv: Optional[PathLike] = None,
            any_format: bool = False, scale: str = _core.default_scale,
            calibration: CalibrationLike = None, mic_response: MicResponseLike = None,
            weighting: str = _core.default_weighting) -> Partial:
    """Analyses one file as a batch of its own into a mergeable :class:`Partial`.

    A refused file gives an empty partial naming it in ``refused`` (nothing is raised), so a
    corpus can be summed without stopping at it. With ``csv``, the file's own CSV is written
    there as ``kestrava-analyze --jobs`` writes it (its average by the recurrence); OSError
    when it cannot be. ``any_format`` as for :func:`analyze`; ``scale``, ``calibration``,
    ``mic_response`` and ``weighting`` are :func:`analyze`'s; partials add up only on the same
    levels.
    """
    path = _checked_path(path)
    levels = _levels(scale, calibration, mic_response, weighting)
    fields = _core.partial(path, fft, window, _channel_number(channel, any_format),
                           os.fspath(csv) if csv is not None else "", any_format,
                           _core_levels(levels))
    if fields["csv_error"]:
        raise OSError(fields["csv_error"])
    if not fields["sources"]:
        return Partial(0, fft, fields["window"], "file", np.zeros(0), 0,
                       np.zeros(0, np.float32), np.zeros(0, np.float32), np.zeros(0), 0, levels,
                       refused=fields["refused"], messages=fields["messages"])
    return Partial(fields["sample_rate"], fields["fft_size"], fields["window"], fields["scale"],
                   fields["level_sums"], fields["slices_averaged"], fields["free_run_db"],
                   fields["peak_db"], fields["power_sums"], fields["power_slices"], levels,
                   fields["sources"], fields["incomplete"], fields["refused"],
                   fields["messages"], fields["any_format"], fields["computed_free_run_db"],
                   fields["computed_peak_db"])


class Analyzer:
    """Streaming analysis of 16-bit samples held in numpy arrays, with the file analysis's
    numbers: feed the samples in pieces of any length; a slice of ``fft`` samples is analysed
    as soon as it is full; :meth:`finish` analyses the samples left over as the shorter last
    slice, under a window of their own length, as for the end of a file.

    ``scale`` "file" is the file analysis's scale (0 dB = amplitude 32768), "live" the live
    input's, 20 dB higher (0 dB = amplitude 3276.8), "dbfs" the dBFS scale; ``calibration``,
    ``mic_response`` and ``weighting`` are :func:`analyze`'s. ``sample_rate`` (one of
    ``SAMPLE_RATES``, or with ``any_format=True`` any from 1000 to 768000 Hz) names the bins,
    and a calibration must have been made at it. The power average takes the whole slices
    only: the last, shorter one of :meth:`finish` stays out of it. Calls from several threads
    take turns.

        >>> a = kestrava.Analyzer(fft=2048, window="Blackman")
        >>> for block in blocks:           # int16 arrays
        ...     a.feed(block)
        >>> a.finish()
        >>> a.spectrum().average_db
    """

    def __init__(self, fft: int = _core.default_fft, window: str = _core.default_window,
                 scale: str = "file", sample_rate: int = 22050, any_format: bool = False,
                 calibration: CalibrationLike = None, mic_response: MicResponseLike = None,
                 weighting: str = _core.default_weighting):
        if scale not in ("file", "live", "dbfs"):
            raise ValueError(f"invalid scale {scale!r}: must be 'file', 'live' or 'dbfs'")
        self._levels = _levels("file" if scale == "live" else scale, calibration,
                               mic_response, weighting)
        self._core = _core.StreamAnalyzer(fft, window, "live" if scale == "live" else "file",
                                          sample_rate, any_format, _core_levels(self._levels))

    def feed(self, samples: np.ndarray) -> None:
        """Adds samples (a one-dimensional int16 array); TypeError for another type, so that
        nothing is rescaled unseen. RuntimeError after :meth:`finish`."""
        self._core.feed(samples)

    def finish(self) -> None:
        """Analyses the samples short of a full slice as the last slice; nothing may follow."""
        self._core.finish()

    @property
    def slices_averaged(self) -> int:
        return self._core.slices_averaged

    @property
    def pending_samples(self) -> int:
        """Samples waiting for their slice to fill (0 after :meth:`finish`)."""
        return self._core.pending_samples

    def spectrum(self) -> Spectrum:
        """The average, newest slice and peak trace so far; ValueError before the first slice."""
        if self.slices_averaged == 0:
            raise ValueError("no slice has been analysed yet: feed at least one slice of "
                             "samples, or call finish()")
        return _spectrum_of(self._core.record(), self._levels)
