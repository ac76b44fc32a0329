# Bash completion for ymtool: commands, each command's options and files.
# The commands and options come from ymtool's own help, so they never fall
# behind the program.

_ymtool() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local tool=${COMP_WORDS[0]}
    local commands
    commands=$("$tool" --help 2>/dev/null | sed -n '/^commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')

    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "$commands help --help --version" -- "$cur")
        return
    fi
    local command=${COMP_WORDS[1]}
    if [[ $command == help ]]; then
        ((COMP_CWORD == 2)) && mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        return
    fi

    local help
    help=$("$tool" help "$command" 2>/dev/null) || return
    # Options that take a value show it in capitals after the name.
    local valued
    valued=$(grep -oE -- '(-[a-z], )?--[a-z-]+ [A-Z]+' <<<"$help" | grep -oE -- '-[a-z]\b|--[a-z-]+')
    if grep -qxF -- "$prev" <<<"$valued"; then
        case $prev in
        -o | --output) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
        --format) mapfile -t COMPREPLY < <(compgen -W "s16 s24 f32 flac" -- "$cur") ;;
        --dither) mapfile -t COMPREPLY < <(compgen -W "none tpdf" -- "$cur") ;;
        --stereo) mapfile -t COMPREPLY < <(compgen -W "ABC ACB BAC BCA CAB CBA MONO" -- "${cur^^}") ;;
        --rate) mapfile -t COMPREPLY < <(compgen -W "22050 44100 48000 88200 96000 192000" -- "$cur") ;;
        esac
        return
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(grep -oE -- '--[a-z-]+' <<<"$help" | sort -u)" -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -o bashdefault -F _ymtool ymtool
