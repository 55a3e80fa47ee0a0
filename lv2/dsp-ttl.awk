# Post-processes the dsp.ttl that JUCE's LV2 helper writes.
#
# Scale points in plain values: JUCE writes the value of scale point i of n as i / (n - 1), the
# normalised position, while it declares the parameter's range in plain values (Delay Type 0 to
# 3): hosts find the points outside the range and show no names. A stepped parameter's plain
# values are whole numbers, so each point becomes minimum + position * (maximum - minimum), rounded.
#
# Settings the engine never hears (the space-separated ids in `hidden`) get the port properties
# that keep them out of automation and generic editors; JUCE's LV2 client ignores the parameters'
# own automatable flag.
BEGIN {
  count = split(hidden, ids, " ")
  for (i = 1; i <= count; ++i) isHidden[ids[i]] = 1
}
/^plug:/ { minimum = ""; maximum = ""; inHidden = (substr($1, 6) in isHidden) }
/^\tlv2:minimum / { minimum = $2 + 0 }
/^\tlv2:maximum / { maximum = $2 + 0 }
inHidden && /^\tlv2:maximum .* \.$/ {
  sub(/ \.$/, " ;")
  print
  print "\tlv2:portProperty pprop:notAutomatic , pprop:notOnGUI ."
  next
}
inHidden && /^\tlv2:portProperty lv2:enumeration/ { sub(/ ;$/, " , pprop:notAutomatic , pprop:notOnGUI ;") }
/^\t\trdf:value / && minimum != "" && maximum != "" {
  plain = minimum + ($2 + 0) * (maximum - minimum)
  printf "\t\trdf:value %d ;\n", (plain < 0 ? plain - 0.5 : plain + 0.5)
  next
}
{ print }
