"""The band table and the tone readout of a spectrum: kestrava-analyze's --bands-csv and
--tone-csv, with their numbers as numpy arrays."""
from __future__ import annotations

import dataclasses
import os
from typing import IO, Optional, Union

import numpy as np

from ._load_core import load_core

_core = load_core()

#: The fractions b of the 1/b-octave bands offered.
BAND_FRACTIONS = (1, 2, 3, 6, 12, 24)
#: The highest harmonic number a tone readout may count.
MAX_HARMONICS = 100


class NoToneError(ValueError):
    """A tone readout asked for that has no tone to read: nothing stands 20 dB above the median
    level of the band (noise alone), or the band, window and FFT size cannot measure it.
    ``reason`` is the sentence kestrava-analyze writes after "tone: none, "."""

    def __init__(self, reason: str):
        super().__init__(f"tone: none, {reason}")
        self.reason = reason


def _write(text: str, path_or_file) -> None:
    if hasattr(path_or_file, "write"):
        path_or_file.write(text)
    else:
        _core.write_text_atomically(os.fspath(path_or_file), text)


@dataclasses.dataclass(eq=False)
class Bands:
    """Fractional-octave bands (IEC 61260-1, base ten) of a spectrum, one element a band:

    - ``band`` the index x, ``nominal_hz`` the label, ``mid_hz``, ``lower_hz`` and
      ``upper_hz`` the exact mid-band frequency and edges; ``bins`` the bins in
      [lower_hz, upper_hz), ``few_bins`` True for fewer than 4 (too few to read a tone within
      the class-1 tolerance).
    - ``level_db`` from the power average, ``free_run_db`` from the newest slice, ``peak_db``
      from the peak trace: 10*log10 of the band's bin powers summed over the window's
      equivalent noise bandwidth in bins; NaN for a band without a bin.
    - ``overall_db``: the power average's level of all the bands' bins together.
    """

    fraction: int
    band: np.ndarray
    nominal_hz: np.ndarray
    mid_hz: np.ndarray
    lower_hz: np.ndarray
    upper_hz: np.ndarray
    bins: np.ndarray
    free_run_db: np.ndarray
    level_db: np.ndarray
    peak_db: np.ndarray
    few_bins: np.ndarray
    overall_db: float
    _csv: str = dataclasses.field(repr=False, default="")

    def csv(self) -> str:
        """The CSV text ``kestrava-analyze --bands-csv`` writes, dated when the bands were read."""
        return self._csv

    def to_csv(self, path_or_file: Union[str, "os.PathLike[str]", IO[str]]) -> None:
        """Writes :meth:`csv` to a path, through a temporary file renamed into place, or to an
        open text file; OSError with the reason when it cannot be written."""
        _write(self._csv, path_or_file)


@dataclasses.dataclass(eq=False)
class Tone:
    """The tone readout of a spectrum's power average, with the header lines of
    ``kestrava-analyze --tone``:

    - ``tone_hz`` (refined between bins) and ``tone_db``: the fundamental, the strongest bin of
      the band (or within 1/3 octave of the frequency asked), its level the power of its main
      lobe over the window's equivalent noise bandwidth.
    - ``thd_percent``, ``thd_db``: sqrt(harmonic powers / fundamental power).
    - ``thd_n_percent``, ``thd_n_db``: sqrt((harmonic powers + noise) / fundamental power),
      the noise being the band's power outside the regions of the fundamental and harmonics
      (each from its peak outward until a bin reads within 3 dB of the band's median level),
      scaled to the whole band; ``snr_db`` fundamental power / noise; ``sinad_db`` 1 / THD+N.
    - ``band`` the (low, high) Hz used, the upper limit held at Nyquist; ``harmonic_count`` K.
    - ``harmonics``: a structured array of the harmonics measured, fields ``harmonic``,
      ``frequency_hz``, ``level_db`` and ``relative_db`` (to the fundamental).
    """

    tone_hz: float
    tone_db: float
    thd_percent: float
    thd_db: float
    thd_n_percent: float
    thd_n_db: float
    snr_db: float
    sinad_db: float
    band: tuple[float, float]
    harmonic_count: int
    harmonics: np.ndarray
    _csv: str = dataclasses.field(repr=False, default="")

    def csv(self) -> str:
        """The CSV text ``kestrava-analyze --tone-csv`` writes, dated when the tone was read."""
        return self._csv

    def to_csv(self, path_or_file: Union[str, "os.PathLike[str]", IO[str]]) -> None:
        """Writes :meth:`csv` as :meth:`Bands.to_csv` does."""
        _write(self._csv, path_or_file)


def _power_fields(spectrum) -> dict:
    # The power sums are on the scale the levels were computed on, and the core corrects each
    # bin's power onto the spectrum's levels before it sums a band, as kestrava-analyze does.
    bins = spectrum.fft_size // 2
    if spectrum.power_slices < 1 or len(spectrum.power_sums) != bins:
        raise ValueError("this spectrum carries no power average of whole slices (one read "
                         "from a CSV, or a recording shorter than one slice): its bands and "
                         "tone cannot be read")
    if len(spectrum.computed_free_run_db) != bins or len(spectrum.computed_peak_db) != bins:
        raise ValueError("this spectrum does not carry its newest slice and peak trace as "
                         "computed (computed_free_run_db, computed_peak_db): its bands and "
                         "tone cannot be read")
    fields = {name: getattr(spectrum, name) for name in (
        "sample_rate", "fft_size", "window", "free_run_db", "average_db", "peak_db",
        "computed_free_run_db", "computed_peak_db", "power_sums", "power_slices",
        "slices_averaged", "sources", "incomplete")}
    fields["scale"] = "live" if spectrum.scale == "live" else "file"
    return fields


def read_bands(spectrum, fraction: int) -> Bands:
    fields = _core.bands(_power_fields(spectrum), int(fraction), spectrum._core_level_fields())
    csv = fields.pop("csv")
    return Bands(**fields, _csv=csv)


def read_tone(spectrum, hz: Optional[float], band: tuple[float, float], harmonics: int) -> Tone:
    low, high = (float(limit) for limit in band)
    if not 0 <= low < high:
        raise ValueError(f"invalid tone band {band!r}: must be (low, high) in Hz, "
                         "0 <= low < high")
    if int(harmonics) != harmonics or not 1 <= harmonics <= MAX_HARMONICS:
        raise ValueError(f"invalid harmonic count {harmonics!r}: must be a whole number from 1 "
                         f"to {MAX_HARMONICS}")
    if hz is not None and not hz > 0:
        raise ValueError(f"invalid tone frequency {hz!r}: must be a number of Hz above 0")
    fields = _core.tone(_power_fields(spectrum), None if hz is None else float(hz), low, high,
                        int(harmonics), spectrum._core_level_fields())
    if "tone_hz" not in fields:
        raise NoToneError(fields["reason"])
    rows = np.zeros(len(fields["harmonic"]), dtype=[("harmonic", np.int64),
                                                     ("frequency_hz", np.float64),
                                                     ("level_db", np.float64),
                                                     ("relative_db", np.float64)])
    for name in rows.dtype.names:
        rows[name] = fields.pop(name)
    csv = fields.pop("csv")
    fields.pop("reason")
    return Tone(**fields, harmonics=rows, _csv=csv)
