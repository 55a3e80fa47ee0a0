#!/usr/bin/env python3
"""Writes the seed corpora of set_state_fuzzer and clap_state_fuzzer (the CLAP state is the
same block): saved plug-in states in the binary XML envelope (magic "VC2!", little-endian
length, UTF-8 XML, zero byte).
Run from this folder when the saved-state format changes."""
import os
import struct

DEFAULTS = [
    ("mix", 0.4), ("noteDivision", 8), ("tempoSync", 1), ("delayMs", 375), ("delayType", 0),
    ("stereoMode", 0), ("feedback", 0.6), ("lowCut", 20), ("highCut", 20000), ("damping", 20000),
    ("duck", 0), ("width", 1.5), ("diffusion", 0.5), ("bloom", 0), ("drive", 0), ("preDelayMs", 0),
    ("repeat", 8), ("density", 0), ("smear", 0), ("tail", 0.5), ("eqLowFreq", 180), ("eqLowGain", 0),
    ("eqLowQ", 0.7), ("eqMidFreq", 1000), ("eqMidGain", 0), ("eqMidQ", 0.8), ("eqHighFreq", 7200),
    ("eqHighGain", 0), ("eqHighQ", 0.7), ("freeze", 0), ("throw", 0), ("outputGain", 0),
    ("epicEngine", 0), ("epicEngineMode", 0), ("feedbackEngine", 0), ("bypass", 0),
]


def envelope(xml: str) -> bytes:
    text = xml.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def document(values: dict, program: int = 0) -> str:
    params = "".join(f'<PARAM id="{k}" value="{v}"/>' for k, v in values.items())
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<VeltraneParameters factoryProgram="{program}">{params}</VeltraneParameters>')


def with_changes(**changes) -> dict:
    values = dict(DEFAULTS)
    values.update({k.rstrip("_"): v for k, v in changes.items()})
    return values


seeds = {
    "defaults": document(dict(DEFAULTS)),
    "long-bloom-freeze": document(with_changes(delayType=3, tempoSync=0, delayMs=8000, bloom=1, density=1,
                                               freeze=1, feedbackEngine=1, stereoMode=2, tail=1)),
    "short-epic-throw": document(with_changes(delayType=2, tempoSync=0, delayMs=1, epicEngine=1,
                                              epicEngineMode=1, throw_=1, drive=1, smear=1, width=0)),
    "extreme-tone": document(with_changes(delayType=1, lowCut=1000, highCut=1000, damping=1000, duck=1,
                                          eqLowGain=-18, eqHighGain=12, eqMidQ=10, outputGain=12, repeat=32)),
    "partial-program-3": document({"tail": 0.25, "noteDivision": 17, "delayType": 3}, program=3),
    "param-without-value": document(with_changes()).replace('<PARAM id="tail" value="0.5"/>', '<PARAM id="tail"/>'),
}

for target in ("set_state_fuzzer", "clap_state_fuzzer"):
    os.makedirs(f"corpus/{target}", exist_ok=True)
    for name, xml in seeds.items():
        with open(f"corpus/{target}/{name}.state", "wb") as f:
            f.write(envelope(xml))
