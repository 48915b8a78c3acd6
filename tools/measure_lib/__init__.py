"""The modules of tools/measure: one for each of its modes, the figures
(medians and ranges) in figures.py, the document they are written into in
document.py, and the end-to-end tests' helpers, which start every session,
reached through e2e_shell.py."""
