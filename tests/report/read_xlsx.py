"""Prints what the tests check of a workbook, one fact per line."""
import sys

import openpyxl

livro = openpyxl.load_workbook(sys.argv[1])
folha = livro.active
print("merged", ",".join(sorted(str(r) for r in folha.merged_cells.ranges)))
print("A1", folha["A1"].value, folha["A1"].font.sz, folha["A1"].font.b)
for linha in folha.iter_rows(min_row=2, max_row=folha.max_row):
    primeira = linha[0]
    fundo = primeira.fill.fgColor.rgb if primeira.fill.fill_type == "solid" else "-"
    borda = primeira.border.left.style or "-"
    valores = "|".join("" if c.value is None else str(c.value) for c in linha[:16])
    tipos = set(type(c.value).__name__ for c in linha[:16] if c.value is not None)
    print("row", primeira.row, fundo, primeira.font.sz, primeira.font.b or False, borda, ",".join(sorted(tipos)), valores)
print("width", round(folha.column_dimensions["D"].width or 0) > 10)
