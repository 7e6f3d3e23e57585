| Block copies of 3 KiB with MOVEM.L, 48 bytes per pair of MOVEMs.
	.include "vectors.inc"
round:
	lea	0xff0000,%a0
	lea	0xff8000,%a1
	move.w	#63,%d0
copy:
	movem.l	(%a0)+,%d1-%d7/%a2-%a6
	movem.l	%d1-%d7/%a2-%a6,(%a1)
	lea	48(%a1),%a1
	dbra	%d0,copy
	bra.s	round
