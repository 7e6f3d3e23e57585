| Tables and texts of the demo (in the word-swapped program ROM).

        .include "board.inc"

        .section .rodata
        .global palette_table, sine, ridge_tiles, enemy_start, priority_masks
        .global bcd_one, bcd_hit, frame_texts, title_texts, over_texts
        .global txt_insert_coin, txt_press_start, txt_blank
        .global txt_eeprom_read, txt_eeprom_blank, txt_new_record, txt_saved
        .global txt_save_failed, txt_time, txt_no_time

| Palettes: the first colour number, then sixteen colour words (brightness,
| red, green, blue, 4 bits each). The brightness written is the fade's.
palette_table:
        .word   0                               | sprites 0: the player
        .word   0xF000,0xFCCE,0xF88A,0xF46A,0xFF0F,0xFFA0,0xFF40,0xF000
        .word   0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   16                              | sprites 1: the enemies
        .word   0xF000,0xF2C4,0xFFE2,0xF182,0xFF22,0xF000,0xF000,0xF000
        .word   0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   32                              | sprites 2: shots, explosions
        .word   0xF000,0xFFF8,0xFFFF,0xFF80,0xF000,0xF000,0xF000,0xF000
        .word   0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   48                              | sprites 3: the edge markers
        .word   0xF000,0xFAAA,0xF2AF,0xF864,0xF000,0xF000,0xF000,0xF000
        .word   0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   COLOURS_S1                      | scroll 1, 0: white text
        .word   0xF000,0xFFFF,0xF000,0xF24A,0xF48C,0xF124,0xF000,0xF000
        .word   0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   COLOURS_S1+16                   | scroll 1, 1: yellow
        .word   0xF000,0xFFE0,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   COLOURS_S1+32                   | scroll 1, 2: cyan
        .word   0xF000,0xF0EE,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   COLOURS_S1+48                   | scroll 1, 3: red
        .word   0xF000,0xFF44,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000,0xF000
        .word   COLOURS_S2                      | scroll 2, 0: bricks, grass, metal
        .word   0xF000,0xFC64,0xFA42,0xF832,0xF421,0xF4C2,0xF2A2,0xF6E4
        .word   0xFCCC,0xFAAA,0xF888,0xF666,0xFEEC,0xFFFF,0xFFE0,0xF000
        .word   COLOURS_S2+16                   | scroll 2, 1: blue metal
        .word   0xF000,0xFC64,0xFA42,0xF832,0xF421,0xF4C2,0xF2A2,0xF6E4
        .word   0xF8AE,0xF68C,0xF46A,0xF248,0xFEEC,0xFFFF,0xFFE0,0xF000
        .word   COLOURS_S3                      | scroll 3, 0: sky and mountains
        .word   0xF002,0xF013,0xF124,0xF135,0xF246,0xF358,0xF46A,0xF58C
        .word   0xFFFF,0xF99B,0xF658,0xF546,0xF435,0xF324,0xFCCE,0xF002
        .word   0xFFFF

| Priority masks of the groups 0-3 of scroll-2 tiles: the pens set in a
| group's mask are drawn in front of the sprites.
priority_masks:
        .word   0x0000                          | group 0: never in front
        .word   0x3000                          | group 1: the pillars' bars (pens 12, 13)
        .word   0x00E0                          | group 2: grass blades (pens 5-7)
        .word   0x4000                          | group 3: lamps (pen 14)

| Scroll-3 tiles of the ridge row, repeated every 8 map columns.
ridge_tiles:
        .byte   4,6,7,5,6,10,7,4

| Enemies at the start: x, base y, phase, speed (negative: to the left),
| attribute, y (computed).
enemy_start:
        .word   420,  56,   0, -1, BLOCK_2X1+1, 0
        .word   200,  96,  64, -2, BLOCK_2X1+ATTR_VFLIP+1, 0
        .word   -40, 136, 128,  1, BLOCK_2X1+ATTR_HFLIP+1, 0
        .word   300, 176,  32,  2, BLOCK_2X1+ATTR_HFLIP+ATTR_VFLIP+1, 0
        .word    80, 120, 200, -1, BLOCK_2X1+1, 0

bcd_one:
        .long   0x00000001
bcd_hit:
        .long   0x00000100

        .macro  TEXT col, row, pal, str
        .byte   \col, \row, \pal
        .asciz  "\str"
        .endm

frame_texts:
        TEXT    2, 3, 0, "SCORE"
        TEXT    19, 3, 0, "HI"
        TEXT    34, 3, 0, "FRAME"
        TEXT    2, 28, 0, "CREDIT"
        .byte   0xFF

title_texts:
        TEXT    12, 6, 0, "\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177"
        TEXT    18, 8, 1, "BRAVIK  DEMO"
        TEXT    12, 10, 0, "\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177"
        TEXT    9, 13, 0, "A HOMEBREW GAME FOR THE BOARD"
        TEXT    9, 16, 2, "ARROWS MOVE   X FIRE   C WAVE"
        TEXT    11, 18, 2, "F3 F4 COIN     F1 F2 START"
        .byte   0xFF

over_texts:
        TEXT    19, 12, 3, "GAME OVER"
        .byte   0xFF

txt_insert_coin:        .asciz  "INSERT COIN"
txt_press_start:        .asciz  "PRESS START"
txt_blank:              .asciz  "           "
txt_eeprom_read:        .asciz  "HIGH SCORE READ FROM EEPROM"
txt_eeprom_blank:       .asciz  "EEPROM BLANK: HIGH SCORE SET"
txt_new_record:         .asciz  "NEW HIGH SCORE!"
txt_saved:              .asciz  "SAVED IN EEPROM"
txt_save_failed:        .asciz  "EEPROM FAILED!"
txt_time:               .asciz  "TIME"
txt_no_time:            .asciz  "       "

| One period of a sine, 256 steps, amplitude 127 (round(127 sin(2 pi i/256))).
        .even
sine:
        .byte 0,3,6,9,12,16,19,22,25,28,31,34,37,40,43,46
        .byte 49,51,54,57,60,63,65,68,71,73,76,78,81,83,85,88
        .byte 90,92,94,96,98,100,102,104,106,107,109,111,112,113,115,116
        .byte 117,118,120,121,122,122,123,124,125,125,126,126,126,127,127,127
        .byte 127,127,127,127,126,126,126,125,125,124,123,122,122,121,120,118
        .byte 117,116,115,113,112,111,109,107,106,104,102,100,98,96,94,92
        .byte 90,88,85,83,81,78,76,73,71,68,65,63,60,57,54,51
        .byte 49,46,43,40,37,34,31,28,25,22,19,16,12,9,6,3
        .byte 0,-3,-6,-9,-12,-16,-19,-22,-25,-28,-31,-34,-37,-40,-43,-46
        .byte -49,-51,-54,-57,-60,-63,-65,-68,-71,-73,-76,-78,-81,-83,-85,-88
        .byte -90,-92,-94,-96,-98,-100,-102,-104,-106,-107,-109,-111,-112,-113,-115,-116
        .byte -117,-118,-120,-121,-122,-122,-123,-124,-125,-125,-126,-126,-126,-127,-127,-127
        .byte -127,-127,-127,-127,-126,-126,-126,-125,-125,-124,-123,-122,-122,-121,-120,-118
        .byte -117,-116,-115,-113,-112,-111,-109,-107,-106,-104,-102,-100,-98,-96,-94,-92
        .byte -90,-88,-85,-83,-81,-78,-76,-73,-71,-68,-65,-63,-60,-57,-54,-51
        .byte -49,-46,-43,-40,-37,-34,-31,-28,-25,-22,-19,-16,-12,-9,-6,-3
