# The pitch track of one sound file by Praat's autocorrelation method.
#   praat --run pitch_ac.praat IN OUT FLOOR CEILING
# Writes OUT: a first line "frames <count> <first frame's centre> <step>",
# then the voiced frames, one "<centre time><TAB><Hz>" a line (frames
# missing there are unvoiced).
form Pitch track
    sentence In
    sentence Out
    positive Floor 27
    positive Ceiling 1400
endform
Read from file: in$
To Pitch (ac): 0.01, floor, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, ceiling
frames = Get number of frames
first = Get time from frame number: 1
step = Get time step
Down to PitchTier
Save as headerless spreadsheet file: out$ + ".voiced"
writeFileLine: out$, "frames ", frames, " ", fixed$(first, 9), " ", fixed$(step, 9)
voiced$ = readFile$(out$ + ".voiced")
appendFile: out$, voiced$
deleteFile: out$ + ".voiced"
