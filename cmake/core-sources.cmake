# The widget-free core of the program: rules, parsing, timing, file formats,
# the UDP message codec and the capture. It links Qt Core and Network only,
# and the tests of pure rules link it alone. A source file that needs no
# widget, window or WebSocket joins it by its line here; every file not
# listed is built into the GUI part.
set(FARLISTEN_CORE_SOURCES
    app/clock.cpp app/clock.h
    app/commandline.cpp app/commandline.h
    app/decodecolumns.cpp app/decodecolumns.h
    app/decodehistory.cpp app/decodehistory.h
    app/decoderows.cpp app/decoderows.h
    app/helptext.cpp app/helptext.h
    app/peertext.cpp app/peertext.h
    app/platform.cpp app/platform.h
    app/revision.cpp app/revision.h
    app/stationsummary.cpp app/stationsummary.h
    app/statusline.cpp app/statusline.h
    app/terminationsignals.cpp app/terminationsignals.h
    app/timings.cpp app/timings.h
    bridge/decodefields.cpp bridge/decodefields.h
    bridge/listenport.h
    bridge/pskreporterformat.cpp bridge/pskreporterformat.h
    bridge/pskreporteroutput.cpp bridge/pskreporteroutput.h
    bridge/psksettings.cpp bridge/psksettings.h
    bridge/pskspots.cpp bridge/pskspots.h
    bridge/remoteline.cpp bridge/remoteline.h
    bridge/sentdecodes.cpp bridge/sentdecodes.h
    bridge/statustext.cpp bridge/statustext.h
    bridge/wsjtxmessage.cpp bridge/wsjtxmessage.h
    bridge/wsjtxsettings.cpp bridge/wsjtxsettings.h
    bridge/wsjtxudpoutput.cpp bridge/wsjtxudpoutput.h
    decode/capture.cpp decode/capture.h
    decode/decodejob.cpp decode/decodejob.h
    decode/decodelines.cpp decode/decodelines.h
    decode/delaycorrection.cpp decode/delaycorrection.h
    decode/delivery.cpp
    decode/jt9rules.cpp decode/jt9rules.h
    decode/sender.cpp decode/sender.h
    decode/slot.cpp decode/slot.h
    decode/slotalignment.cpp decode/slotalignment.h
    decode/slotfeed.cpp
    decode/slottiming.cpp decode/slottiming.h
    kiwi/adpcm.cpp
    kiwi/adpcmstep.cpp kiwi/adpcmstep.h
    kiwi/audiolag.cpp kiwi/audiolag.h
    kiwi/evidencereport.cpp kiwi/evidencereport.h
    kiwi/framelog.cpp kiwi/framelog.h
    kiwi/framerules.cpp kiwi/framerules.h
    kiwi/goodreceivercache.cpp kiwi/goodreceivercache.h
    kiwi/goodreceiverfile.cpp kiwi/goodreceiverfile.h
    kiwi/linkstate.cpp kiwi/linkstate.h
    kiwi/receivercommands.cpp kiwi/receivercommands.h
    kiwi/receivermessage.cpp kiwi/receivermessage.h
    kiwi/receiversettings.cpp kiwi/receiversettings.h
    kiwi/receiverstatus.cpp kiwi/receiverstatus.h
    kiwi/receiverstop.cpp kiwi/receiverstop.h
    kiwi/reconnectpolicy.cpp kiwi/reconnectpolicy.h
    kiwi/refusal.cpp kiwi/refusal.h
    kiwi/resampler.cpp kiwi/resampler.h
    kiwi/sndaudio.cpp kiwi/sndaudio.h
    kiwi/sndintake.cpp kiwi/sndintake.h
    kiwi/statusanswer.cpp kiwi/statusanswer.h
    store/decodelog.cpp store/decodelog.h
    store/duration.cpp store/duration.h
    store/frequency.cpp store/frequency.h
    store/jsonarrayreader.cpp store/jsonarrayreader.h
    store/profile.cpp store/profile.h
    store/repeatedfailure.h
    store/savefile.cpp store/savefile.h
    store/sessionrecord.cpp store/sessionrecord.h
    store/settingsstore.cpp store/settingsstore.h
    store/statuslogtext.cpp store/statuslogtext.h
)
