/* Added to lld's own layout of the gate: the start-up and end code and the IFUNC stubs go
   before the code, beside what the gate runs, instead of after all of it, where each touch
   would keep the last stretch of the file's pages in memory. */
SECTIONS {
  .init : { KEEP(*(SORT_NONE(.init))) }
  .fini : { KEEP(*(SORT_NONE(.fini))) }
  .iplt : { *(.iplt) }
} INSERT BEFORE .text;
