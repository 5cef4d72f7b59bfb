#!/usr/bin/env python3
"""Checks the LV2 parameters of a bundle's dsp.ttl, read as N-Triples on stdin (serdi's output),
against what JUCE's LV2 wrapper does with a value a host sends: it takes it in plain units and
converts it with the parameter's range. So a scale point lies within lv2:minimum..lv2:maximum, a
choice of n entries spans 0..n-1 with its i-th entry at i, and no two entries share a label.
Prints every fault found and exits 1 if there is any."""

import re
import sys
from collections import defaultdict

LV2 = 'http://lv2plug.in/ns/lv2core#'
RDF = 'http://www.w3.org/1999/02/22-rdf-syntax-ns#'
RDFS = 'http://www.w3.org/2000/01/rdf-schema#'

# The label at the default of the plug-in's choices and switches (the parameter layout's defaults).
# hpc_model takes its entries from the data set at run time: no labels at all.
EXPECTED_DEFAULT_LABEL = {'setup': 'Stereo', 'hpc_filter': 'On', 'lfe_level': 'Off', 'bypass_downmix': 'Off',
                          **{f'channel_{n}_state': 'Active' for n in range(1, 13)}, 'hpc_model': None}

TERM = r'(<[^>]*>|_:\S+|"(?:[^"\\]|\\.)*"(?:\^\^<[^>]*>|@[-A-Za-z0-9]+)?)'
TRIPLE = re.compile(r'(<[^>]*>|_:\S+) <([^>]*)> ' + TERM + r' \.$')


def literal(term):
    match = re.match(r'"((?:[^"\\]|\\.)*)"', term)
    return None if match is None else match.group(1).encode().decode('unicode_escape')


def number(term):
    text = literal(term)
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def read_graph(lines):
    graph = defaultdict(lambda: defaultdict(list))
    for line in lines:
        line = line.strip()
        if not line:
            continue
        match = TRIPLE.match(line)
        if not match:
            sys.exit(f'unreadable triple: {line}')
        graph[match[1]][match[2]].append(match[3])
    return graph


def check_parameter(pid, properties, graph):
    faults = []

    def one_number(predicate):
        values = [number(term) for term in properties[LV2 + predicate]]
        if len(values) != 1 or values[0] is None:
            faults.append(f'{pid}: lv2:{predicate} {properties[LV2 + predicate]}')
            return None
        return values[0]

    low, high, default = one_number('minimum'), one_number('maximum'), one_number('default')
    if None in (low, high, default):
        return faults
    points = sorted((number(graph[node][RDF + 'value'][0]) if graph[node][RDF + 'value'] else None,
                     literal(graph[node][RDFS + 'label'][0]) if graph[node][RDFS + 'label'] else None)
                    for node in properties[LV2 + 'scalePoint'])
    labels = [label for _, label in points]
    values = [value for value, _ in points]

    outside = [(label, value) for value, label in points if value is None or not low <= value <= high]
    if outside:
        faults.append(f'{pid}: scale points outside {low}..{high}: {outside}')
    if len(set(labels)) != len(labels):
        faults.append(f'{pid}: duplicate labels {labels}')
    if '<' + LV2 + 'enumeration>' in properties[LV2 + 'portProperty']:
        count = len(points)
        if count < 2 or values != list(range(count)) or (low, high) != (0, count - 1):
            faults.append(f'{pid}: a choice of {count} entries spans {low}..{high} with points at {values}, '
                          f'not 0..{count - 1}')
    if pid in EXPECTED_DEFAULT_LABEL:
        expected = EXPECTED_DEFAULT_LABEL[pid]
        at_default = [label for value, label in points if value == default]
        if expected is None and points:
            faults.append(f'{pid}: labels {labels} fixed at build time, though the plug-in reads them at run time')
        if expected is not None and at_default != [expected]:
            faults.append(f'{pid}: default {default} is {at_default}, expected "{expected}"')
    return faults


def main():
    graph = read_graph(sys.stdin)
    parameters = {subject: properties for subject, properties in graph.items()
                  if '<' + LV2 + 'Parameter>' in properties[RDF + 'type']}
    faults = []
    ids = set()
    for subject, properties in sorted(parameters.items()):
        pid = subject.strip('<>').rsplit('#', 1)[-1].rsplit(':', 1)[-1]
        ids.add(pid)
        faults += check_parameter(pid, properties, graph)
    faults += [f'{pid}: no such parameter' for pid in sorted(set(EXPECTED_DEFAULT_LABEL) - ids)]
    for fault in faults:
        print('FAIL:', fault)
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
